#include "db/account_database.h"

#include "db/account_values.h"
#include "db/suite_names.h"

namespace famenu {

void useAccountDatabase(DbConnection& connection, AppState& state)
{
    requireAccountValues(state.accountId, state.fiscalYear);
    state.accountDatabase = suite::accountDatabaseName(state.accountId, state.fiscalYear);
    connection.setDefaultDatabase(state.accountDatabase);
}

}  // namespace famenu
