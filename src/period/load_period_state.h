#pragma once
// Reading the six period values of the chosen account set and year.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "shared/messages.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace famenu {

inline constexpr std::string_view kMissingPeriodValueMessage = "该账套没有固定资产启用信息，请检查确认！";

struct PeriodLoad {
    PeriodState state;                       // "0" for a missing value, "" when nothing was read
    std::optional<std::int32_t> startMonth;  // nullopt when the start date was not read at all
    bool valueMissing = false;               // the program must end once the load is over
};

// The read of the latest modifiable month. It names the system database itself, so it reads
// the same whatever the connection's default database is. Throws AccountValueError for an
// account id or year out of form.
std::string modifiableMonthQuery(std::string_view accountId, std::string_view fiscalYear);

// A start date whose text is not a date.
class DateConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the six reads in their fixed order; each missing value is reported through
// messages the moment it is found. Nothing is read when the connection is not open.
// Throws DbError for a database failure, DateConversionError for an unreadable start date,
// and AccountValueError, before anything is read, for an account id or a year out of form.
PeriodLoad LoadPeriodState(DbConnection& connection, std::string_view accountId, std::string_view fiscalYear,
                           const RegionalDates& dates, Messages& messages);

}  // namespace famenu
