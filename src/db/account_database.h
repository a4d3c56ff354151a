#pragma once
// The switch to the chosen account set's database for a fiscal year.
#include "db/db_connection.h"
#include "shared/app_state.h"

namespace famenu {

// What OK on the login window does with the chosen AccountId and FiscalYear: AccountDatabase
// is formed from them and made the default database of the connection. Throws DbError.
void useAccountDatabase(DbConnection& connection, AppState& state);

}  // namespace famenu
