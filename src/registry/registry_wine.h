#pragma once
// The machine registry as the Windows build would see it under Wine: read from the prefix's
// system.reg file on every open, in the 32-bit view, with texts in the code page Wine derives
// from the Unix locale. The file parser (wine_registry_file.h) and the code-page conversions
// (wine_code_page.h) live on their own so that tests and the fuzz target can call them alone.
#include "registry/machine_registry.h"
#include "registry/wine_registry_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace famenu::wine {

// A machine hive larger than this is not read: a real one holds a few megabytes.
inline constexpr std::uintmax_t kMaxHiveFileBytes = 64 * 1024 * 1024;

class WineMachineRegistry final : public MachineRegistry {
public:
    long openKey(std::string_view path, KeyHandle& out) override;
    long queryValue(KeyHandle key, std::string_view valueName, unsigned long& type, unsigned char* data,
                    unsigned long& size) override;
    void closeKey(KeyHandle key) override;
    std::string ansiToUtf8(std::string_view bytes) const override;

private:
    std::map<KeyHandle, RegistryKey> openKeys_;
    KeyHandle nextHandle_ = 1;
};

}  // namespace famenu::wine
