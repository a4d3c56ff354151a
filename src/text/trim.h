#pragma once
// Text without the blanks around it. Each caller names what counts as a blank, since the
// formats differ: a connection setting drops any ASCII white space, a registry line spaces
// and tabs, a fixed-width registry text spaces only.
#include <string_view>

namespace famenu::text {

// What isspace takes in the C locale, fixed here so that no locale changes it.
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\v\f\r";

// text without the leading and trailing characters that appear in blanks.
std::string_view trimmed(std::string_view text, std::string_view blanks);

}  // namespace famenu::text
