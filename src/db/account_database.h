#pragma once
// The switch to the chosen account set's database for a fiscal year.

namespace famenu {

// What OK on the login window does with the chosen AccountId and FiscalYear: AccountDatabase
// is formed from them and made the default database of the shared connection. Throws DbError.
void useAccountDatabase();

}  // namespace famenu
