#pragma once
// The machine registry as the Windows build would see it under Wine: read from the prefix's
// system.reg file on every open, in the 32-bit view, with texts in the code page Wine derives
// from the Unix locale. The file parser and the code-page conversions are pure functions so
// that tests and the fuzz target can call them on their own.
#include "app/machine_registry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu::wine {

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // as stored; string types are UTF-16LE with their NULs
};

struct RegistryKey {
    std::map<std::u16string, RegistryValue> values;  // by case-folded name; "" is the default

    // The value of that name, found without regard to case; null when there is none.
    const RegistryValue* findValue(std::u16string_view name) const;
};

enum class HiveArch { Unspecified, Win32, Win64 };

class RegistryHive {
public:
    HiveArch arch = HiveArch::Unspecified;

    // The key at a '\'-separated path relative to HKLM, found without regard to case;
    // keys implied by deeper keys exist too. Null when there is no such key.
    const RegistryKey* findKey(std::u16string_view path) const;

    // Adds the key and every key above it; returns it for its values.
    RegistryKey& addKey(std::u16string_view path);

    const std::map<std::u16string, RegistryKey>& keys() const { return keys_; }

private:
    std::map<std::u16string, RegistryKey> keys_;  // by case-folded path, components joined by '\'
};

// Parses the text of a Wine registry file; nullopt when it is not one or is damaged.
std::optional<RegistryHive> ParseRegistryFile(std::string_view text);

// Case folding as the registry compares names (per UTF-16 unit, Unicode upper case).
std::u16string FoldCase(std::u16string_view text);

enum class AnsiCodePage { Cp1252, Cp936 };

// The ANSI code page a Wine process started now would use: zh_CN locales give 936.
AnsiCodePage AnsiCodePageOfLocale();

// Characters the code page lacks become one '?' per UTF-16 unit.
std::string Utf16ToAnsi(std::u16string_view text, AnsiCodePage codePage);
// Bytes that are not valid in the code page become '?'.
std::string AnsiToUtf8(std::string_view bytes, AnsiCodePage codePage);

// RegQueryValueExA on one value: string types converted to ANSI with their NUL, copied when
// they fit (kRegistryMoreData and an untouched buffer when not); a zero-length string leaves
// the buffer untouched.
long QueryValueAsAnsi(const RegistryValue& value, AnsiCodePage codePage, unsigned long& type,
                      unsigned char* data, unsigned long& size);

class WineMachineRegistry final : public MachineRegistry {
public:
    long openKey(std::string_view path, KeyHandle& out) override;
    long queryValue(KeyHandle key, std::string_view valueName, unsigned long& type,
                    unsigned char* data, unsigned long& size) override;
    void closeKey(KeyHandle key) override;
    std::string ansiToUtf8(std::string_view bytes) const override;

private:
    std::map<KeyHandle, RegistryKey> openKeys_;
    KeyHandle nextHandle_ = 1;
};

}  // namespace famenu::wine
