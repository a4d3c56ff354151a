/*
 * Builds the SQL texts of the repair and the date it writes: six updates from one set of inputs, a
 * query for the largest month in the per-model month table, and an insert that adds the closed
 * month for each model. The strings are joined as they are; only the new writable date text goes
 * through quotedLiteral, and the other values go in as given.
 */
#include "repair/repair_statements.h"

#include "db/sql_literal.h"

#include <algorithm>

namespace famenu {

std::vector<std::string> repairUpdates(const RepairInputs& in)
{
    // M and M + 1 as decimal text, for example closedMonth 5 gives "5" and "6"; the cast keeps the
    // sum in the closed month's 16-bit type.
    const std::string month = std::to_string(in.closedMonth);
    const std::string nextMonth = std::to_string(static_cast<std::int16_t>(in.closedMonth + 1));
    return {
        "update QMSYSTEM..ua_account_sub set iModiPeri=" + nextMonth + "where cacc_id=" + in.accountId +
            " and iyear=" + in.fiscalYear + "and csub_id='FA'",
        "update AccInformation set cValue=" + quotedLiteral(in.newWritableDateText) +
            " WHERE (cSysID = 'fa') AND cName='dWritableDate'",
        "update AccInformation set cValue=" + nextMonth + " WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
        "update AccInformation set cValue=" + month +
            " WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
        "update GL_mEnd set bflag_FA=1 WHERE iperiod<=" + month,
        "update GL_mEnd set bflag_FA=0 WHERE iperiod>" + month,
    };
}

std::string largestMonthQuery()
{
    return "select max(imonth) as mMonth from dbo.fa_VtsObject";
}

std::string monthTopUp(std::int16_t closedMonth)
{
    // One row per model whose sid is not 0, each with month M.
    return "insert into fa_vtsobject(imonth,smodelid) select " + std::to_string(closedMonth) +
           ",sid from fa_models where sid<>0 ";
}

CalendarDate newWritableDate(const CalendarDate& latestAccountingDate, std::int16_t closedMonth)
{
    const int month = closedMonth + 1;
    // The day is capped at the new month's length: day 31 with closed month 3 becomes the last day
    // of month 4 when that month is shorter.
    const int day = std::min(latestAccountingDate.day, daysInMonth(latestAccountingDate.year, month));
    return {latestAccountingDate.year, month, day};
}

}  // namespace famenu
