#include "tds/text_encoding.h"

#include <iconv.h>
#include <stdexcept>

namespace standin {
namespace {

// The stand-in's own copy of the UTF-8 routines the product keeps in src/text: linking the
// product's code would tie the test tool to what it tests, and a fault shared by both would
// pass unseen. Here a malformed sequence costs one U+FFFD per byte.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Picks the UTF-8 form by range: U+00E9 takes the two-byte branch and gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[at]; advances `at` past it (one byte on malformed input).
char32_t nextUtf8(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // The lead byte sets how many continuation bytes follow and the smallest value a sequence of
    // that length may encode.
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte (0x80..0xBF) or a lead of 0xF8 and up.
        ++at;
        return kReplacementCharacter;
    }
    // A sequence cut off by the end of the text costs one byte and one U+FFFD, and the following
    // bytes are read again as leads.
    if (at + extra >= text.size()) {
        ++at;
        return kReplacementCharacter;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // A non-continuation byte ends the attempt after one byte, so that byte is read again as
        // the next lead.
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacementCharacter;
        }
        c = c << 6 | (next & 0x3F);
    }
    at += extra + 1;
    // Overlong forms, values above U+10FFFF and encoded surrogates are consumed whole and yield a
    // single U+FFFD: E0 80 80 decodes to 0, which is under its minimum of 0x800.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacementCharacter;
    return c;
}

void appendUtf16le(Bytes& out, char16_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Owns one iconv handle and closes it on destruction. A missing conversion throws
// std::runtime_error at construction, which for the thread_local converter happens on a thread's
// first call.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert to GBK");
    }
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

}  // namespace

std::string utf16leToUtf8(std::span<const std::uint8_t> utf16le)
{
    std::string out;
    out.reserve(utf16le.size());
    const std::size_t units = utf16le.size() / 2;
    auto unitAt = [&](std::size_t i) {
        // Little-endian: bytes 0x41 0x00 give U+0041.
        return static_cast<char32_t>(utf16le[2 * i] | utf16le[2 * i + 1] << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        // A high surrogate followed by a low one joins into one character: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementCharacter;
        }
        appendUtf8(out, c);
    }
    // A trailing odd byte adds one U+FFFD at the end.
    if (utf16le.size() % 2 != 0)
        appendUtf8(out, kReplacementCharacter);
    return out;
}

Bytes utf8ToUtf16le(std::string_view utf8)
{
    Bytes out;
    out.reserve(utf8.size() * 2);
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = nextUtf8(utf8, at);
        // Characters above the BMP split into a pair: U+1F600 minus 0x10000 is 0xF600, giving D800
        // + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            appendUtf16le(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            appendUtf16le(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            appendUtf16le(out, static_cast<char16_t>(c));
        }
    }
    return out;
}

Bytes utf8ToGbk(std::string_view utf8)
{
    // One character at a time, so that a character GBK lacks costs one '?' and no more.
    thread_local Iconv converter("GBK", "UTF-8");
    Bytes out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = nextUtf8(utf8, at);
        // ASCII maps to the same byte in GBK and skips iconv.
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        // Malformed input, and a U+FFFD written in the input, both become '?' without a call to
        // iconv.
        if (c == kReplacementCharacter) {
            out.push_back('?');
            continue;
        }
        std::string character(utf8.substr(start, at - start));
        // GBK needs at most two bytes per character, so eight bytes are ample for one.
        char buffer[8];
        char* in = character.data();
        std::size_t inLeft = character.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // Resets the converter's shift state, so a failed character cannot affect the next one.
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        // A character GBK lacks makes iconv fail and costs one '?'; anything already written to
        // the buffer is discarded.
        if (iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            out.push_back('?');
        } else {
            out.insert(out.end(), buffer, outPtr);
        }
    }
    return out;
}

}  // namespace standin
