#pragma once
// Opening and closing the connection as the login window does it.
#include "db/db_connection.h"
#include "shared/messages.h"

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

}  // namespace famenu
