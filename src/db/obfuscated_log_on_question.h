#pragma once
// The question asked before the SA password crosses the network merely obfuscated to
// another machine that cannot encrypt, or whose encryption cannot be confirmed; No is its
// default.
#include "db/db_connection.h"

#include <string>
#include <string_view>

namespace famenu {

std::string obfuscatedLogOnQuestion(std::string_view server, EncryptionDoubt doubt);
inline constexpr std::string_view kObfuscatedLogOnTitle = "登陆提示";

}  // namespace famenu
