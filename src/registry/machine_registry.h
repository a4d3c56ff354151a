#pragma once
// The machine part of the registry (HKEY_LOCAL_MACHINE), reduced to the three calls the
// installed-edition check makes, so the decision runs anywhere and tests can use a fake.
// Windows reads the real registry; Linux reads the machine hive of the Wine prefix.
#include <cstdint>
#include <string>
#include <string_view>

namespace famenu {

using KeyHandle = std::uintptr_t;

// Windows status codes the backends return.
inline constexpr long kRegistrySuccess = 0;
inline constexpr long kRegistryFileNotFound = 2;
inline constexpr long kRegistryInvalidHandle = 6;
inline constexpr long kRegistryMoreData = 234;

inline constexpr unsigned long kRegSz = 1;

class MachineRegistry {
public:
    virtual ~MachineRegistry() = default;

    // As RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &out).
    virtual long openKey(std::string_view path, KeyHandle& out) = 0;

    // As RegQueryValueExA: the value in the ANSI code page, its NUL included, into
    // data[0..size); size becomes the length written (or needed).
    virtual long queryValue(KeyHandle key, std::string_view valueName, unsigned long& type,
                            unsigned char* data, unsigned long& size) = 0;

    virtual void closeKey(KeyHandle key) = 0;

    // Decodes bytes in the ANSI code page the queries used into UTF-8.
    virtual std::string ansiToUtf8(std::string_view bytes) const = 0;
};

// The backend of this platform.
MachineRegistry& machineRegistry();

}  // namespace famenu
