#pragma once
// Every quoted text literal that a statement builds from a value goes through here, so
// that a quote inside the value cannot end the literal.
#include <string>
#include <string_view>

namespace famenu {

// 'value' with every ' in value doubled.
std::string quotedLiteral(std::string_view value);

}  // namespace famenu
