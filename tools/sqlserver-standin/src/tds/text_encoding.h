#pragma once
// The three encodings on the wire: UTF-8 inside the stand-in, UTF-16LE for N-types and
// request texts, and GBK (code page 936) for VARCHAR under the Chinese_PRC collation.
#include "wire/byte_buffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace standin {

// Malformed input becomes U+FFFD rather than an error: a client's text is logged as is.
std::string utf16leToUtf8(std::span<const std::uint8_t> utf16le);
Bytes utf8ToUtf16le(std::string_view utf8);
// Characters GBK cannot hold become '?', as a server converting to a code page does.
Bytes utf8ToGbk(std::string_view utf8);

}  // namespace standin
