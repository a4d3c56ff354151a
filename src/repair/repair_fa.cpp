#include "repair/repair_fa.h"

#include "db/account_values.h"
#include "db/db_error.h"
#include "period/check_period_state.h"

#include <charconv>
#include <optional>

namespace famenu {
namespace {

// The largest month of the month table; nullopt when the table is empty.
std::optional<std::int16_t> largestMonth(DbConnection& connection)
{
    // A read on the connection, with the connection's time-out, unlike the updates.
    const ResultSet result = connection.query(largestMonthQuery());
    if (result.rowCount() < 1)
        return std::nullopt;
    const DbValue& value = result.value(0, "mMonth");
    if (!value)
        return std::nullopt;
    // A 16-bit number, compared as it stands: a month table that drifted to 13 simply
    // does not lag. Only a value beyond 16 bits is refused, never narrowed into them.
    std::int16_t month = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), month);
    if (error != std::errc{} || end != value->data() + value->size())
        throw DbError("最大月份“" + *value + "”不是 -32768 到 32767 之间的整数。", "22018", 0);
    return month;
}

// Whether statement 8 follows: only while the month table's largest month lies below M.
// An empty table does not lag.
bool monthTableLags(DbConnection& connection, std::int16_t closedMonth)
{
    const auto largest = largestMonth(connection);
    return largest && *largest < closedMonth;
}

void sendRepair(DbConnection& connection, const RepairInputs& inputs, RepairRecords* records)
{
    DbTransaction transaction(connection);
    std::optional<RepairedRows> before;
    if (records != nullptr)
        before = readRepairedRows(connection, inputs.accountId, inputs.fiscalYear, addedModelsQuery());
    for (const std::string& statement : repairUpdates(inputs))
        connection.execute(statement, DbConnection::kNoTimeout);
    std::vector<DbValue> added;
    if (monthTableLags(connection, inputs.closedMonth)) {
        connection.execute(monthTopUp(inputs.closedMonth), DbConnection::kNoTimeout);
        // One row for each model read, which stay as read until the commit.
        if (before)
            added = before->modelIds;
    }
    transaction.commit();
    if (records != nullptr)
        records->keep(makeRepairRecord(connection.server(), inputs, *before, std::move(added)));
}

// The statements a repair with inputs would send, one a line, for the user to read before
// confirming. Statement 8 goes out only when the month table lags behind M; the list says so
// in words rather than reading the table, since nothing may reach the server before the
// user's Yes.
std::string repairPreview(const RepairInputs& inputs)
{
    std::string preview;
    for (const std::string& statement : repairUpdates(inputs))
        preview += statement + "\n";
    const std::string month = std::to_string(inputs.closedMonth);
    preview += "仅当 fa_VtsObject 中的最大月份小于 " + month + " 时，还执行：\n" +
               monthTopUp(inputs.closedMonth) + "\n";
    return preview;
}

}  // namespace

RepairInputs repairInputs(const RepairContext& context, std::string_view latestAccountingDate)
{
    const AppState& state = context.state;
    // Statement 1 carries both unquoted.
    requireAccountValues(state.accountId, state.fiscalYear);
    const auto date = context.dates.parse(latestAccountingDate);
    if (!date) {
        throw PeriodValueError("无法读取固定资产期间信息：最新会计日期“" + std::string(latestAccountingDate) +
                               "”不是有效的日期。");
    }
    const CalendarDate next = newWritableDate(*date, state.closedMonth);
    return {state.closedMonth, state.accountId, state.fiscalYear, context.dates.formatShort(next)};
}

RepairFlowEnd runRepairFlow(const PeriodState& shown, RepairWindows& windows, const RepairContext& context)
{
    AppState& state = context.state;
    if (state.closedMonth == 0) {
        const std::optional<std::int16_t> chosen =
            windows.chooseClosedMonth(shown.latestClosedMonth, state.startMonth);
        if (!chosen)
            return RepairFlowEnd::NoMonthChosen;
        state.closedMonth = *chosen;
    }

    // Built once: the question lists what the repair then sends.
    const RepairInputs inputs = repairInputs(context, shown.latestAccountingDate);
    const Message question{std::string(kRepairQuestion), MessageStyle::YesNo, {}, repairPreview(inputs)};
    if (context.messages.show(question) != MessageAnswer::Yes)
        return RepairFlowEnd::RepairDeclined;
    RepairFA(context, windows, inputs);
    return RepairFlowEnd::RepairRan;
}

void RepairFA(const RepairContext& context, RepairWindows& windows, const RepairInputs& inputs)
{
    if (!windows.confirmBackup())
        return;

    try {
        sendRepair(context.connection, inputs, context.records);
    } catch (const DbError& error) {
        context.messages.show(std::string(kRepairFailedMessage) + "\n" + error.what(),
                              MessageStyle::ExclamationOk);
        return;
    }
    context.messages.show(std::string(kRepairSucceededMessage), MessageStyle::OkOnly);
}

}  // namespace famenu
