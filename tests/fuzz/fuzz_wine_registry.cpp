// libFuzzer harness for the Wine registry file parser: parses arbitrary bytes and, when they
// parse, reads every value the way the tool does (into a 128-byte buffer, in both code pages).
#include "registry/machine_registry.h"
#include "registry/wine_code_page.h"
#include "registry/wine_registry_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace famenu::wine;
    const auto hive = parseRegistryFile({reinterpret_cast<const char*>(data), size});
    if (!hive)
        return 0;
    hive->findKey(u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    for (const RegistryKey& key : hive->keys()) {
        for (const auto& [name, value] : key.values) {
            for (const AnsiCodePage codePage : {AnsiCodePage::Cp1252, AnsiCodePage::Cp936}) {
                std::array<unsigned char, 128> buffer;
                buffer.fill(' ');
                unsigned long type = famenu::kRegSz;
                unsigned long written = buffer.size();
                if (queryValueAsAnsi(value, codePage, type, buffer.data(), written) ==
                        famenu::kRegistrySuccess &&
                    written > buffer.size())
                    __builtin_trap();  // reported more than the buffer holds
                ansiToUtf8({reinterpret_cast<const char*>(buffer.data()), buffer.size()}, codePage);
            }
        }
    }
    return 0;
}
