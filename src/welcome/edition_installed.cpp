/*
 * Tells whether an edition is installed by reading the DisplayName of its uninstall registrations.
 * IsEditionInstalled looks up the edition's product codes, builds one uninstall key path per code
 * and calls ReadMachineRegistryText for each. That function opens the key through an OpenedKey and
 * reads into a fixed 128-character buffer. It then turns the buffer into text or an empty string.
 */
#include "welcome/edition_installed.h"

#include "text/trim.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace famenu {
namespace {

constexpr std::size_t kBufferLength = 128;
constexpr std::string_view kInvalidCallDescription = "无效的过程调用或参数";

// A key opened for the duration of one read; closed on every way out.
class OpenedKey {
public:
    explicit OpenedKey(MachineRegistry& registry) : registry_(registry) {}
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    ~OpenedKey()
    {
        if (open_)
            registry_.closeKey(handle_);
    }

    bool open(std::string_view path)
    {
        // open_ records whether the key was actually opened, so the destructor closes only a
        // handle that the registry handed out.
        open_ = registry_.openKey(path, handle_) == kRegistrySuccess;
        return open_;
    }
    KeyHandle handle() const { return handle_; }

private:
    MachineRegistry& registry_;
    KeyHandle handle_ = 0;
    bool open_ = false;
};

// Cuts or pads UTF-8 text to exactly `length` characters.
std::string fitToCharacters(std::string utf8, std::size_t length)
{
    std::size_t characters = 0;
    // Characters are counted by their lead bytes, so cutting at the lead byte of the first
    // character past the limit never splits a sequence. With length 3, "abcd" becomes "abc" and
    // "ab" gets one space added.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (text::isUtf8Continuation(utf8[i]))
            continue;
        if (characters == length) {
            utf8.resize(i);
            return utf8;
        }
        ++characters;
    }
    utf8.append(length - characters, ' ');
    return utf8;
}

std::vector<std::string_view> productCodesToRead(std::string_view editionName)
{
    const auto row = std::find_if(kEditionProductCodes.begin(), kEditionProductCodes.end(),
                                  [&](const auto& r) { return r.editionName == editionName; });
    if (row == kEditionProductCodes.end())
        return {std::string_view{}};
    if (row->alternativeProductCode.empty())
        return {row->productCode};
    return {row->productCode, row->alternativeProductCode};
}

}  // namespace

std::string ReadMachineRegistryText(MachineRegistry& registry, std::string_view keyPath,
                                    std::string_view valueName, Messages& messages)
{
    // The key is declared outside the try, so it stays open while the error message is shown and
    // is closed on every return.
    OpenedKey key(registry);
    try {
        if (!key.open(keyPath))
            return {};

        std::string ansi(kBufferLength, ' ');
        unsigned long type = kRegSz;
        unsigned long size = kBufferLength;
        // Whatever the query reports, the buffer decides: untouched blanks mean "no text".
        registry.queryValue(key.handle(), valueName, type, reinterpret_cast<unsigned char*>(ansi.data()),
                            size);

        // ansiToUtf8 can change the byte length, so the result is cut or padded back to 128
        // characters before the NUL search.
        const std::string buffer = fitToCharacters(registry.ansiToUtf8(ansi), kBufferLength);
        // Only spaces count as blanks, so a written NUL counts as text. An empty registry string
        // leaves a NUL at position 0, and substr then returns "".
        if (text::trimmed(buffer, " ").empty())
            return {};
        const auto nul = buffer.find('\0');
        if (nul == std::string::npos)
            throw std::invalid_argument(std::string(kInvalidCallDescription));
        return buffer.substr(0, nul);
    } catch (const std::exception& error) {
        messages.show("6:" + std::string(error.what()), MessageStyle::OkOnly);
        return {};
    }
}

bool IsEditionInstalled(std::string_view editionName, MachineRegistry& registry, Messages& messages)
{
    bool installed = false;
    // Every code is read, also after one was found: each read may have its own message.
    for (const std::string_view code : productCodesToRead(editionName)) {
        // A code that is not in the table comes back as an empty view, which leaves the path as
        // the uninstall key itself.
        const std::string path = std::string(kUninstallKeyPath) + std::string(code);
        if (!ReadMachineRegistryText(registry, path, kDisplayNameValue, messages).empty())
            installed = true;
    }
    return installed;
}

}  // namespace famenu
