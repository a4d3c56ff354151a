#pragma once
// The connection routines the windows call.
#include "shared/messages.h"

#include <string>
#include <string_view>

namespace famenu {

// The question asked before the SA password crosses the network merely obfuscated to
// another machine that cannot encrypt; No is its default.
std::string obfuscatedLogOnQuestion(std::string_view server);
inline constexpr std::string_view kObfuscatedLogOnTitle = "登陆提示";

// Closes an open connection and opens it anew on master. On failure the connection is
// left closed, the driver's description is shown (OK only, no icon, application title)
// and the result is false. Against another machine that cannot encrypt it first asks
// obfuscatedLogOnQuestion; No returns false with nothing sent and nothing more shown.
// Never throws.
bool OpenDbConnection(std::string_view server, std::string_view user, std::string_view password,
                      Messages& messages);

// Closes the connection if it is open and releases it; silent when there is none.
void CloseDbConnection();

// Characters 2 to 4 of an account-set label: "[001]name" gives "001".
std::string accountIdFromLabel(std::string_view label);

// AccountId := accountIdFromLabel(label).
void SetAccountFromLabel(std::string_view label);

// What OK on the login window does with the chosen AccountId and FiscalYear: AccountDatabase
// is formed from them and made the default database of the shared connection. Throws DbError.
void useAccountDatabase();

}  // namespace famenu
