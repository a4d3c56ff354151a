/*
 * Converts text between UTF-8 and UTF-16 using one decoder, decodeUtf8, and two encoders,
 * appendUtf8 and appendUtf16. The two UTF-8 to UTF-16 conversions differ only in how they handle a
 * nullopt from decodeUtf8: one puts U+FFFD in its place and carries on, the other gives up. The
 * reverse conversion pairs surrogates itself and replaces any that stand alone.
 */
#include "text/utf8.h"

namespace famenu::text {
namespace {

bool isSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

void appendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        // A code point above U+FFFF becomes a surrogate pair. For U+1F600 the offset 0xF600 gives
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        const char32_t offset = codePoint - 0x10000;
        out += static_cast<char16_t>(0xD800 + (offset >> 10));
        out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    }
}

}  // namespace

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must ensure pos < text.size(), because only the continuation bytes are
    // bounds-checked. A lead byte from 0x80 to 0xBF, or from 0xF8 to 0xFF, is refused after
    // consuming just that one byte.
    const unsigned char lead = byte(pos++);
    if (lead < 0x80)
        return lead;
    int continuation = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < continuation; ++i) {
        if (pos >= text.size() || !isUtf8Continuation(text[pos]))
            return std::nullopt;
        value = (value << 6) | (byte(pos++) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it is
    // refused rather than read as NUL.
    if (value < minimum || value > 0x10FFFF || isSurrogate(value))
        return std::nullopt;
    return value;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    // U+20AC takes the three-byte branch and becomes E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C =
    // AC.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Every step consumes at least one byte and adds one unit, or two units for a four-byte
    // sequence, so the UTF-8 length bounds the size of the result.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        appendUtf16(out, decodeUtf8(utf8, pos).value_or(kReplacementCharacter));
    return out;
}

std::optional<std::u16string> utf8ToUtf16IfValid(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto codePoint = decodeUtf8(utf8, pos);
        if (!codePoint)
            return std::nullopt;
        appendUtf16(out, *codePoint);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = U+1F600, and i then skips the low unit.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, isSurrogate(unit) ? kReplacementCharacter : unit);
        }
    }
    return out;
}

}  // namespace famenu::text
