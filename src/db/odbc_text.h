#pragma once
// Texts cross the ODBC boundary as UTF-16 through the W functions; inside the program
// they are UTF-8. SQLWCHAR is 16 bits on both platforms (unsigned short with unixODBC,
// wchar_t on Windows).
#include "db/odbc_api.h"

#include <string>
#include <string_view>

namespace famenu::odbc {

using WideString = std::basic_string<SQLWCHAR>;

// Invalid UTF-8 becomes U+FFFD rather than failing: the text is still sent.
WideString toWide(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string toUtf8(const SQLWCHAR* text, std::size_t length);
std::string toUtf8(const WideString& text);

}  // namespace famenu::odbc
