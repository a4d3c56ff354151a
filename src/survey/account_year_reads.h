#pragma once
// The six period values of one account set and year, read without touching the connection's
// default database: each statement names the account database itself.
#include "db/db_connection.h"
#include "period/period_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace famenu {

struct AccountYearValues {
    PeriodState state;                      // "" for a missing value
    std::vector<std::string_view> missing;  // the missing values' names, in the main window's read order
};

// The latest closed month and the four fixed-asset entries, as the main window reads them
// in its default database, here from the account database named in the statement.
std::string closedMonthQuery(std::string_view accountDatabase);
std::string accInformationQuery(std::string_view accountDatabase);

// Three statements, all SELECTs: the main window's own read of the system database, then
// the two above. A value is missing as the main window counts it: no row, NULL or empty
// text. Throws DbError.
AccountYearValues readAccountYearValues(DbConnection& connection, std::string_view accountId,
                                        std::string_view fiscalYear);

}  // namespace famenu
