#include "survey/account_year_reads.h"

#include "db/suite_names.h"
#include "period/load_period_state.h"
#include "text/ascii_case.h"

#include <optional>

namespace famenu {
namespace {

constexpr std::string_view kStartDate = "dStartDate";
constexpr std::string_view kWritableDate = "dWritableDate";
constexpr std::string_view kLastPeriod = "iLastPeriod";
constexpr std::string_view kLastDepreciationPeriod = "iLastSendDeprPeriod";

// A database name in brackets, as the driver quotes it when it makes one the default.
std::string bracketed(std::string_view name)
{
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']')
            quoted += ']';
    }
    return quoted + "]";
}

std::optional<std::string> presentValue(const DbValue& value)
{
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

// The server compares the entry names without regard to case or trailing blanks.
bool sameEntryName(std::string_view stored, std::string_view wanted)
{
    // npos + 1 is 0: a name of blanks only is empty.
    return equalsIgnoringCase(stored.substr(0, stored.find_last_not_of(' ') + 1), wanted);
}

// The value of the first row carrying the entry, as its own statement would have read it.
std::optional<std::string> entryValue(const ResultSet& entries, std::string_view name)
{
    for (std::size_t row = 0; row < entries.rowCount(); ++row) {
        const DbValue& entry = entries.value(row, "cName");
        if (entry && sameEntryName(*entry, name))
            return presentValue(entries.value(row, "cValue"));
    }
    return std::nullopt;
}

std::optional<std::string> firstRowValue(const ResultSet& result, std::string_view field)
{
    if (result.rowCount() < 1)
        return std::nullopt;
    return presentValue(result.value(0, field));
}

}  // namespace

std::string closedMonthQuery(std::string_view accountDatabase)
{
    return "SELECT MAX(iperiod) AS flagFa FROM " + bracketed(accountDatabase) +
           "..GL_mend WHERE (bflag_FA = 1)";
}

std::string accInformationQuery(std::string_view accountDatabase)
{
    std::string names;
    for (std::string_view name : {kStartDate, kWritableDate, kLastPeriod, kLastDepreciationPeriod})
        names += std::string(names.empty() ? "" : " OR ") + "cName='" + std::string(name) + "'";
    return "SELECT cName, cCaption, cValue From " + bracketed(accountDatabase) +
           "..AccInformation WHERE (cSysID = 'fa') AND (" + names + ")";
}

AccountYearValues readAccountYearValues(DbConnection& connection, std::string_view accountId,
                                        std::string_view fiscalYear)
{
    const std::string database = suite::accountDatabaseName(accountId, fiscalYear);
    const ResultSet modifiable = connection.query(modifiableMonthQuery(accountId, fiscalYear));
    const ResultSet closed = connection.query(closedMonthQuery(database));
    const ResultSet entries = connection.query(accInformationQuery(database));

    AccountYearValues values;
    const auto take = [&](std::optional<std::string> value, std::string& target, std::string_view name) {
        if (value)
            target = std::move(*value);
        else
            values.missing.push_back(name);
    };
    PeriodState& state = values.state;
    take(firstRowValue(modifiable, "iModiPeri"), state.latestModifiableMonth, "最新可修改月份");
    take(firstRowValue(closed, "flagFa"), state.latestClosedMonth, "最新已结账月份");
    take(entryValue(entries, kStartDate), state.startDate, "开始使用日期");
    take(entryValue(entries, kWritableDate), state.latestAccountingDate, "最新会计日期");
    take(entryValue(entries, kLastPeriod), state.latestAccountingPeriod, "最新会计期间");
    take(entryValue(entries, kLastDepreciationPeriod), state.lastDepreciationPeriod, "最后分配折旧期间");
    return values;
}

}  // namespace famenu
