#include "period/load_period_state.h"

#include "db/account_values.h"
#include "db/sql_literal.h"

#include <string>

namespace famenu {
namespace {

std::string accInformationQuery(std::string_view name)
{
    return "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName=" +
           quotedLiteral(name);
}

// The value of one read, or nullopt when it is missing: no row, NULL, or empty text.
std::optional<std::string> readValue(DbConnection& connection, const std::string& sql, std::string_view field)
{
    const ResultSet result = connection.query(sql);
    if (result.rowCount() < 1)
        return std::nullopt;
    const DbValue& value = result.value(0, field);
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

class Reader {
public:
    Reader(DbConnection& connection, Messages& messages, PeriodLoad& load)
        : connection_(connection), messages_(messages), load_(load)
    {
    }

    // Reads into target; a missing value becomes "0" and is reported at once.
    // beforeReport runs between writing "0" and the message, as the start month needs.
    template <typename OnMissing>
    std::optional<std::string> read(const std::string& sql, std::string_view field, std::string& target,
                                    OnMissing&& beforeReport)
    {
        auto value = readValue(connection_, sql, field);
        if (value) {
            target = *value;
            return value;
        }
        target = "0";
        beforeReport();
        messages_.show(std::string(kMissingPeriodValueMessage), MessageStyle::OkOnly);
        load_.valueMissing = true;
        return std::nullopt;
    }

    void read(const std::string& sql, std::string_view field, std::string& target)
    {
        read(sql, field, target, [] {});
    }

private:
    DbConnection& connection_;
    Messages& messages_;
    PeriodLoad& load_;
};

}  // namespace

std::string modifiableMonthQuery(std::string_view accountId, std::string_view fiscalYear)
{
    // Both go into the statement unquoted.
    requireAccountValues(accountId, fiscalYear);
    return "select iModiPeri from qmsystem..ua_account_sub where cacc_id=" + std::string(accountId) +
           " and iyear=" + std::string(fiscalYear) + " and csub_id='FA'";
}

PeriodLoad LoadPeriodState(DbConnection& connection, std::string_view accountId, std::string_view fiscalYear,
                           const RegionalDates& dates, Messages& messages)
{
    PeriodLoad load;
    Reader reader(connection, messages, load);
    PeriodState& state = load.state;

    // One look suffices: every read throws when it fails, so after a read the connection is open.
    if (!connection.isOpen())
        return load;
    reader.read(modifiableMonthQuery(accountId, fiscalYear), "iModiPeri", state.latestModifiableMonth);
    reader.read("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)", "flagFa",
                state.latestClosedMonth);
    const auto startDate = reader.read(accInformationQuery("dStartDate"), "cValue", state.startDate,
                                       [&] { load.startMonth = 0; });
    if (startDate) {
        const auto date = dates.parse(*startDate);
        if (!date)
            throw DateConversionError("开始使用日期“" + *startDate + "”不是有效的日期。");
        load.startMonth = date->month;
    }
    reader.read(accInformationQuery("dWritableDate"), "cValue", state.latestAccountingDate);
    reader.read(accInformationQuery("iLastPeriod"), "cValue", state.latestAccountingPeriod);
    reader.read(accInformationQuery("iLastSendDeprPeriod"), "cValue", state.lastDepreciationPeriod);
    return load;
}

}  // namespace famenu
