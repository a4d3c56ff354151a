#include "db/odbc_text.h"

#include "text/utf8.h"

static_assert(sizeof(SQLWCHAR) == 2, "the W functions carry UTF-16");

namespace famenu::odbc {

WideString toWide(std::string_view utf8)
{
    const std::u16string units = text::utf8ToUtf16(utf8);
    return {units.begin(), units.end()};
}

std::string toUtf8(const SQLWCHAR* text, std::size_t length)
{
    return text::utf16ToUtf8(std::u16string(text, text + length));
}

std::string toUtf8(const WideString& text)
{
    return toUtf8(text.data(), text.size());
}

}  // namespace famenu::odbc
