#pragma once
// The connection as the login window handles it: opened on master, with the question
// before an obfuscated log-on; switched to the chosen account set's database on OK; closed.
#include "db/db_connection.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <string>
#include <string_view>

namespace famenu {

// Closes an open connection and opens it anew on master. On failure the connection is
// left closed, the driver's description is shown (OK only, no icon, application title)
// and the result is false. Against another machine that cannot encrypt it first asks
// obfuscatedLogOnQuestion, and so it does where that cannot be confirmed before a driver
// that cannot insist on encryption; No returns false with nothing sent and nothing more shown.
// Never throws.
bool OpenDbConnection(DbConnection& connection, std::string_view server, std::string_view user,
                      std::string_view password, Messages& messages);

// Closes the connection if it is open; silent when it is not.
void CloseDbConnection(DbConnection& connection);

// The question asked before the SA password crosses the network merely obfuscated to
// another machine that cannot encrypt, or whose encryption cannot be confirmed; No is its
// default.
std::string obfuscatedLogOnQuestion(std::string_view server, EncryptionDoubt doubt);
inline constexpr std::string_view kObfuscatedLogOnTitle = "登陆提示";

// What OK on the login window does with the chosen AccountId and FiscalYear: AccountDatabase
// is formed from them and made the default database of the connection. Throws DbError.
void useAccountDatabase(DbConnection& connection, AppState& state);

}  // namespace famenu
