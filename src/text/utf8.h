#pragma once
// UTF-8 and UTF-16, the program's two encodings of text: inside it texts are UTF-8; the ODBC
// W functions and the registry hive hold UTF-16. One decoder and one encoder, so that every
// caller treats a malformed sequence alike.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace famenu::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at text[pos] and moves pos past it. Nullopt for a malformed
// sequence: a byte that cannot lead, a sequence cut short, an overlong form, a surrogate or a
// value beyond U+10FFFF. pos then stands past the lead and the continuation bytes read, so
// the next call starts at the byte that broke the sequence.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

// Appends a code point (a scalar value, not a surrogate) as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// True for the bytes that continue a UTF-8 sequence rather than start a character.
bool isUtf8Continuation(char byte);

// Each malformed sequence becomes U+FFFD: the rest of the text still gets through.
std::u16string utf8ToUtf16(std::string_view utf8);
// Nullopt when any sequence is malformed: for names, which must match exactly or not at all.
std::optional<std::u16string> utf8ToUtf16IfValid(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace famenu::text
