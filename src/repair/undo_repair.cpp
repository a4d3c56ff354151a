#include "repair/undo_repair.h"

#include "db/db_error.h"
#include "db/sql_literal.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

namespace famenu {
namespace {

bool isWholeNumber(std::string_view text)
{
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// A value of a number column: its digits where it is a whole number, else a quoted literal the
// server converts, never the text as it stands.
std::string numberLiteral(const DbValue& value)
{
    if (!value)
        return "NULL";
    return isWholeNumber(*value) ? *value : quotedLiteral(*value);
}

std::string textLiteral(const DbValue& value)
{
    return value ? "N" + quotedLiteral(*value) : "NULL";
}

// Why the record cannot be put back row by row, or empty: the statements find rows by their
// key and the value the repair wrote, so rows sharing a key must have held one value before.
std::string whyNotExact(const RepairRecord& record)
{
    std::map<std::pair<RecordedValue::Table, std::string>, std::vector<const RecordedValue*>> byKey;
    for (const RecordedValue& value : record.values)
        byKey[{value.table, value.key}].push_back(&value);
    for (const auto& entry : byKey) {
        const std::vector<const RecordedValue*>& values = entry.second;
        const DbValue& first = values.front()->before;
        const bool anyChanged =
            std::any_of(values.begin(), values.end(), [](const RecordedValue* v) { return v->changed(); });
        const bool oneBefore = std::all_of(values.begin(), values.end(),
                                           [&first](const RecordedValue* v) { return v->before == first; });
        if (anyChanged && !oneBefore) {
            return "无法逐行撤销修复：" + valueName(*values.front()) + "有 " + std::to_string(values.size()) +
                   " 行，修复前的值各不相同。如需恢复，请使用修复前的备份。";
        }
    }
    return {};
}

// The month rows are read again only where the repair added some.
std::string undoFurtherQuery(const RepairRecord& record)
{
    return record.addedMonthRows.empty() ? std::string() : monthRowsQuery(record.closedMonth);
}

}  // namespace

std::vector<CountedStatement> undoStatements(const RepairRecord& record, std::string* notExact)
{
    const std::string why = whyNotExact(record);
    if (notExact != nullptr)
        *notExact = why;
    if (!why.empty())
        return {};

    std::vector<CountedStatement> statements;
    std::map<std::string, std::int64_t> accInformationRows;
    std::map<std::pair<DbValue, DbValue>, std::vector<std::string>> monthEndPeriods;  // (before, written)
    std::optional<CountedStatement> accountSub;
    for (const RecordedValue& value : record.values) {
        if (!value.changed())
            continue;
        switch (value.table) {
            case RecordedValue::Table::AccountSub:
                if (!accountSub) {
                    accountSub = CountedStatement{
                        "update QMSYSTEM..ua_account_sub set iModiPeri=" + numberLiteral(value.before) +
                            " where cacc_id=" + record.accountId + " and iyear=" + record.fiscalYear +
                            " and csub_id='FA' and iModiPeri=" + numberLiteral(value.written),
                        0};
                }
                ++accountSub->rows;
                break;
            case RecordedValue::Table::AccInformation: {
                const std::string sql = "update AccInformation set cValue=" + textLiteral(value.before) +
                                        " WHERE (cSysID = 'fa') AND cName=" + quotedLiteral(value.key) +
                                        " AND cValue=" + textLiteral(value.written);
                ++accInformationRows[sql];
                break;
            }
            case RecordedValue::Table::MonthEnd:
                monthEndPeriods[{value.before, value.written}].push_back(value.key);
                break;
        }
    }
    if (accountSub)
        statements.push_back(*accountSub);
    for (const auto& [sql, rows] : accInformationRows)
        statements.push_back({sql, rows});
    for (const auto& [values, periods] : monthEndPeriods) {
        std::string which;
        for (const std::string& period : periods)
            which += (which.empty() ? "" : " OR ") + ("iperiod=" + numberLiteral(period));
        statements.push_back({"update GL_mEnd set bflag_FA=" + numberLiteral(values.first) +
                                  " WHERE bflag_FA=" + numberLiteral(values.second) + " AND (" + which + ")",
                              std::int64_t(periods.size())});
    }
    if (!record.addedMonthRows.empty()) {
        statements.push_back({"delete from fa_VtsObject where imonth=" + std::to_string(record.closedMonth),
                              std::int64_t(record.addedMonthRows.size())});
    }
    return statements;
}

Message undoQuestion(const RepairRecord& record)
{
    std::string text = "您确定要撤销上次对帐套 " + record.accountId + "（" + record.fiscalYear +
                       " 年度）的固定资产菜单修复吗？\n以下数值将由修复后的值改回修复前的值：";
    for (const RecordedValue& value : record.values)
        if (value.changed())
            text +=
                "\n" + valueName(value) + "：" + shownValue(value.written) + " → " + shownValue(value.before);
    if (!record.addedMonthRows.empty()) {
        std::string ids;
        for (const DbValue& id : record.addedMonthRows)
            ids += (ids.empty() ? "" : "、") + shownValue(id);
        text += "\n并删除修复在 fa_VtsObject 中添加的 " + std::to_string(record.closedMonth) + " 月的 " +
                std::to_string(record.addedMonthRows.size()) + " 行（sModelID " + ids + "）。";
    }

    std::string details = "在一个事务中以更新锁重新读取这些数值：\n" +
                          repairedRowsQuery(record.accountId, record.fiscalYear, undoFurtherQuery(record)) +
                          "\n全部仍是修复后的值时，执行：\n";
    for (const CountedStatement& statement : undoStatements(record))
        details += statement.sql + "\n";
    return {std::move(text), MessageStyle::YesNoDefaultNo, {}, std::move(details)};
}

UndoEnd undoLastRepair(DbConnection& connection, Messages& messages, RepairRecords& records,
                       std::string_view accountId, std::string_view fiscalYear)
{
    const RepairRecord* found = records.find(connection.server(), accountId, fiscalYear);
    if (found == nullptr)
        return UndoEnd::NoRecord;
    const RepairRecord record = *found;

    std::string notExact;
    const std::vector<CountedStatement> statements = undoStatements(record, &notExact);
    if (!notExact.empty()) {
        messages.show(notExact, MessageStyle::ExclamationOk);
        return UndoEnd::Declined;
    }
    if (messages.show(undoQuestion(record)) != MessageAnswer::Yes)
        return UndoEnd::Declined;

    std::vector<std::string> changes;
    try {
        DbTransaction transaction(connection);
        changes = changesSince(record,
                               readRepairedRows(connection, accountId, fiscalYear, undoFurtherQuery(record)));
        if (changes.empty()) {
            for (const CountedStatement& statement : statements) {
                const std::int64_t rows = connection.executeCounting(statement.sql);
                if (rows != statement.rows) {
                    throw DbError("语句改动了 " + std::to_string(rows) + " 行，应为 " +
                                      std::to_string(statement.rows) + " 行：" + statement.sql,
                                  "HY000", 0);
                }
            }
            transaction.commit();
        }
        // A refusal rolls back here, so that no lock waits on the user's reading of the message.
    } catch (const DbError& error) {
        messages.show(std::string(kUndoFailedMessage) + "\n" + error.what(), MessageStyle::ExclamationOk);
        return UndoEnd::Failed;
    }
    if (!changes.empty()) {
        std::string text(kUndoRefusedMessage);
        for (const std::string& change : changes)
            text += "\n" + change;
        messages.show(text, MessageStyle::ExclamationOk);
        return UndoEnd::Refused;
    }
    records.forget(record.server, record.accountId, record.fiscalYear);
    messages.show(std::string(kUndoSucceededMessage), MessageStyle::OkOnly);
    return UndoEnd::Undone;
}

}  // namespace famenu
