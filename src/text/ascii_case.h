#pragma once
// Names that SQL Server, ODBC and Windows compare without regard to ASCII letter case
// (driver names, host names, connection-string keys).
#include <algorithm>
#include <cctype>
#include <string_view>

namespace famenu {

inline bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace famenu
