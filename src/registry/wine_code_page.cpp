#include "registry/wine_code_page.h"

#include "registry/machine_registry.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace famenu::wine {
namespace {

// ---- code pages ---------------------------------------------------------------------------

// CP1252 bytes 0x80-0x9F; the five bytes the code page leaves undefined map to C1 controls,
// as Windows maps them.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252ToUnit(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

char unitToCp1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

constexpr const char* kGbkCharset = "CP936";

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("没有字符集转换 ") + from + " -> " + to);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(handle_); }

    // Converts all of `input`; each sequence the conversion rejects is skipped by
    // `skipOnError` bytes and stands for one '?'.
    std::string convert(std::string_view input, std::size_t skipOnError)
    {
        std::string out;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::array<char, 256> chunk{};
        while (inLeft > 0) {
            char* outPtr = chunk.data();
            std::size_t outLeft = chunk.size();
            const std::size_t result = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(chunk.data(), chunk.size() - outLeft);
            if (result != static_cast<std::size_t>(-1) || error == E2BIG)
                continue;
            if (error != EILSEQ && error != EINVAL)
                throw std::runtime_error(std::strerror(error));
            out += '?';
            const std::size_t skip = std::min(skipOnError, inLeft);
            in += skip;
            inLeft -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

bool isStringType(std::uint32_t type)
{
    constexpr std::uint32_t kRegExpandSz = 2;
    constexpr std::uint32_t kRegMultiSz = 7;
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

}  // namespace

// ---- code pages ---------------------------------------------------------------------------

AnsiCodePage ansiCodePageOfLocale()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return std::string_view(value).starts_with("zh_CN") ? AnsiCodePage::Cp936 : AnsiCodePage::Cp1252;
    }
    return AnsiCodePage::Cp1252;
}

std::string utf16ToAnsi(std::u16string_view text, AnsiCodePage codePage)
{
    if (codePage == AnsiCodePage::Cp936) {
        const auto bytes = utf16LeBytes(text);
        Converter toGbk(kGbkCharset, "UTF-16LE");
        return toGbk.convert({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, 2);
    }
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text)
        out += unitToCp1252(unit);
    return out;
}

std::string ansiToUtf8(std::string_view bytes, AnsiCodePage codePage)
{
    if (codePage == AnsiCodePage::Cp936) {
        Converter fromGbk("UTF-8", kGbkCharset);
        return fromGbk.convert(bytes, 1);
    }
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes)
        text::appendUtf8(out, cp1252ToUnit(static_cast<unsigned char>(byte)));
    return out;
}

long queryValueAsAnsi(const RegistryValue& value, AnsiCodePage codePage, unsigned long& type,
                      unsigned char* data, unsigned long& size)
{
    type = value.type;
    std::string bytes(value.data.begin(), value.data.end());
    if (isStringType(value.type)) {
        std::u16string units;
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
            units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (units.empty()) {
            size = 0;
            return kRegistrySuccess;
        }
        bytes = utf16ToAnsi(units, codePage);
        if (bytes.back() != '\0')
            bytes += '\0';
    }
    if (bytes.size() > size) {
        size = static_cast<unsigned long>(bytes.size());
        return kRegistryMoreData;
    }
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), data);
    size = static_cast<unsigned long>(bytes.size());
    return kRegistrySuccess;
}

}  // namespace famenu::wine
