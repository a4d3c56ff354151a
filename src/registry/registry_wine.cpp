#include "registry/registry_wine.h"

#include "registry/wine_code_page.h"
#include "text/utf8.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace famenu::wine {
namespace {

std::string defaultWinePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.wine";
    return {};
}

std::optional<RegistryHive> readMachineHive()
{
    const std::string prefix = defaultWinePrefix();
    if (prefix.empty())
        return std::nullopt;
    // Only a regular file (or a link to one, which Wine allows) is read: a pipe or a device
    // in its place could block or never end. The size is checked before reading and again
    // while reading, since the file may grow in between.
    const std::filesystem::path path = prefix + "/system.reg";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxHiveFileBytes)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    std::array<char, std::size_t{64} * 1024> chunk{};
    while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
        const auto count = static_cast<std::size_t>(file.gcount());
        if (text.size() + count > kMaxHiveFileBytes)
            return std::nullopt;
        text.append(chunk.data(), count);
    }
    if (file.bad())
        return std::nullopt;
    return parseRegistryFile(text);
}

// The key the 32-bit view shows for a path: in a 64-bit prefix, what lies below SOFTWARE
// is kept under SOFTWARE\Wow6432Node.
std::u16string thirtyTwoBitViewPath(std::u16string_view path, HiveArch arch)
{
    auto components = pathComponents(path);
    if (arch == HiveArch::Win64 && components.size() >= 2 && foldCase(components[0]) == u"SOFTWARE" &&
        foldCase(components[1]) != u"WOW6432NODE")
        components.insert(components.begin() + 1, u"Wow6432Node");
    std::u16string result;
    for (const auto component : components) {
        if (!result.empty())
            result += u'\\';
        result += component;
    }
    return result;
}

}  // namespace

// ---- backend ------------------------------------------------------------------------------

long WineMachineRegistry::openKey(std::string_view path, KeyHandle& out)
{
    // Read afresh every time: the suite may have been installed while the tool runs.
    const auto hive = readMachineHive();
    const auto widePath = text::utf8ToUtf16IfValid(path);
    if (!hive || !widePath)
        return kRegistryFileNotFound;
    const RegistryKey* key = hive->findKey(thirtyTwoBitViewPath(*widePath, hive->arch));
    if (!key)
        return kRegistryFileNotFound;
    out = nextHandle_++;
    openKeys_.emplace(out, *key);
    return kRegistrySuccess;
}

long WineMachineRegistry::queryValue(KeyHandle key, std::string_view valueName, unsigned long& type,
                                     unsigned char* data, unsigned long& size)
{
    const auto open = openKeys_.find(key);
    if (open == openKeys_.end())
        return kRegistryInvalidHandle;
    const auto name = text::utf8ToUtf16IfValid(valueName);
    const RegistryValue* value = name ? open->second.findValue(*name) : nullptr;
    if (!value)
        return kRegistryFileNotFound;
    return queryValueAsAnsi(*value, ansiCodePageOfLocale(), type, data, size);
}

void WineMachineRegistry::closeKey(KeyHandle key)
{
    openKeys_.erase(key);
}

std::string WineMachineRegistry::ansiToUtf8(std::string_view bytes) const
{
    return wine::ansiToUtf8(bytes, ansiCodePageOfLocale());
}

}  // namespace famenu::wine

namespace famenu {

MachineRegistry& machineRegistry()
{
    static wine::WineMachineRegistry registry;
    return registry;
}

}  // namespace famenu
