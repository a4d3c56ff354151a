#include "db/account_database.h"

#include "db/account_values.h"
#include "db/db_connection.h"
#include "db/suite_names.h"
#include "shared/app_state.h"

namespace famenu {

void useAccountDatabase()
{
    AppState& state = appState();
    requireAccountValues(state.accountId, state.fiscalYear);
    state.accountDatabase = suite::accountDatabaseName(state.accountId, state.fiscalYear);
    dbConnection().setDefaultDatabase(state.accountDatabase);
}

}  // namespace famenu
