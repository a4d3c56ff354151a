/*
 * Records what a repair changed so that a later check can compare against it. readRepairedRows
 * fetches, in one batch under update locks, every row the repair statements touch.
 * makeRepairRecord flattens that pre-repair read into (table, key, value) entries whose written
 * value starts equal to before, then sets what each statement wrote. changesSince flattens a later
 * read the same way and compares it with the record position by position. RepairRecords holds at
 * most one record per server, account set and year, because keep forgets any match first.
 */
#include "repair/repair_record.h"

#include "db/db_error.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace famenu {
namespace {

// These three cName values are the only ones the query asks for and the only keys makeRepairRecord
// and valueName tell apart.
constexpr std::string_view kWritableDate = "dWritableDate";
constexpr std::string_view kLastPeriod = "iLastPeriod";
constexpr std::string_view kLastDepreciationPeriod = "iLastSendDeprPeriod";

// The server compares texts without their trailing blanks, and a fixed-width column pads them.
std::string_view withoutTrailingBlanks(std::string_view text)
{
    // "AB  " becomes "AB"; text made only of blanks becomes empty, so "   " equals "".
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

bool sameValue(const DbValue& a, const DbValue& b)
{
    // Two nulls count as equal, and a null never equals a text.
    if (!a || !b)
        return !a && !b;
    return withoutTrailingBlanks(*a) == withoutTrailingBlanks(*b);
}

std::optional<long long> wholeNumber(const DbValue& value)
{
    if (!value)
        return std::nullopt;
    long long number = 0;
    // The whole text must be the number: "12" gives 12, while "12.0" or an empty text gives
    // nullopt.
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error != std::errc{} || end != value->data() + value->size())
        return std::nullopt;
    return number;
}

// The rows as (table, key, value), in the order of the read.
std::vector<RecordedValue> flatten(const RepairedRows& rows)
{
    // Each entry starts with written equal to before. In a fresh read, before is what the table
    // holds now.
    std::vector<RecordedValue> values;
    for (const DbValue& month : rows.modifiableMonths)
        values.push_back({RecordedValue::Table::AccountSub, {}, month, month});
    for (const auto& [name, value] : rows.accInformation)
        values.push_back({RecordedValue::Table::AccInformation, name, value, value});
    for (const auto& [period, flag] : rows.monthEnds)
        values.push_back({RecordedValue::Table::MonthEnd, shownValue(period), flag, flag});
    return values;
}

std::string tableName(RecordedValue::Table table)
{
    switch (table) {
        case RecordedValue::Table::AccountSub:
            return "QMSYSTEM..ua_account_sub";
        case RecordedValue::Table::AccInformation:
            return "AccInformation";
        case RecordedValue::Table::MonthEnd:
            return "GL_mEnd";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string modelIds(const std::vector<DbValue>& rows)
{
    std::string ids;
    // The ids are joined with "、", and a null id shows as NULL.
    for (const DbValue& id : rows)
        ids += (ids.empty() ? "" : "、") + shownValue(id);
    return ids;
}

}  // namespace

bool RecordedValue::changed() const
{
    return !sameValue(before, written);
}

std::string repairedRowsQuery(std::string_view accountId, std::string_view fiscalYear,
                              std::string_view furtherQuery)
{
    // Three selects in one batch, each under updlock, so they return three result sets. The ORDER
    // BY clauses give a fixed row order, which changesSince relies on to compare rows by position.
    std::string sql =
        "select iModiPeri from QMSYSTEM..ua_account_sub with (updlock) where cacc_id=" +
        std::string(accountId) + " and iyear=" + std::string(fiscalYear) + " and csub_id='FA'\n" +
        "select cName, cValue from AccInformation with (updlock) where cSysID='fa' and (cName='" +
        std::string(kWritableDate) + "' or cName='" + std::string(kLastPeriod) + "' or cName='" +
        std::string(kLastDepreciationPeriod) + "') order by cName\n" +
        "select iperiod, bflag_FA from GL_mEnd with (updlock) order by iperiod";
    // The further query adds a fourth result set.
    if (!furtherQuery.empty())
        sql += "\n" + std::string(furtherQuery);
    return sql;
}

std::string addedModelsQuery()
{
    // holdlock keeps the selected range locked until the transaction ends, so no sid can be added
    // or removed between this read and statement 8.
    return "select sid from fa_models with (updlock, holdlock) where sid<>0 order by sid";
}

std::string monthRowsQuery(std::int16_t month)
{
    return "select sModelID from fa_VtsObject with (updlock, holdlock) where imonth=" +
           std::to_string(month) + " order by sModelID";
}

RepairedRows readRepairedRows(DbConnection& connection, std::string_view accountId,
                              std::string_view fiscalYear, std::string_view furtherQuery)
{
    const std::vector<ResultSet> results =
        connection.queryEach(repairedRowsQuery(accountId, fiscalYear, furtherQuery));
    // The server must return exactly 3 result sets, or 4 when a further query was given. Any other
    // count is raised as a DbError.
    if (results.size() != (furtherQuery.empty() ? 3u : 4u))
        throw DbError("服务器没有返回修复所改动的全部数值。", "HY000", 0);
    RepairedRows rows;
    for (std::size_t row = 0; row < results[0].rowCount(); ++row)
        rows.modifiableMonths.push_back(results[0].value(row, "iModiPeri"));
    for (std::size_t row = 0; row < results[1].rowCount(); ++row)
        rows.accInformation.emplace_back(results[1].value(row, "cName").value_or(""),
                                         results[1].value(row, "cValue"));
    for (std::size_t row = 0; row < results[2].rowCount(); ++row)
        rows.monthEnds.emplace_back(results[2].value(row, "iperiod"), results[2].value(row, "bflag_FA"));
    if (!furtherQuery.empty())
        for (std::size_t row = 0; row < results[3].rowCount(); ++row)
            rows.modelIds.push_back(results[3].value(row, 0));
    return rows;
}

RepairRecord makeRepairRecord(std::string server, const RepairInputs& inputs, const RepairedRows& before,
                              std::vector<DbValue> addedMonthRows)
{
    const std::int16_t month = inputs.closedMonth;
    const std::string monthText = std::to_string(month);
    // The cast keeps the sum in 16 bits. For example, month 5 writes 6 and month 12 writes 13.
    const std::string nextMonthText = std::to_string(static_cast<std::int16_t>(month + 1));

    RepairRecord record{std::move(server), inputs.accountId,         inputs.fiscalYear, month,
                        flatten(before),   std::move(addedMonthRows)};
    for (RecordedValue& value : record.values) {
        switch (value.table) {
            case RecordedValue::Table::AccountSub:
                value.written = nextMonthText;
                break;
            case RecordedValue::Table::AccInformation:
                // Keys are matched without regard to case. A cName that matches none of the three
                // keeps written equal to before, so changed() is false for it.
                if (equalsIgnoringCase(value.key, kWritableDate))
                    value.written = inputs.newWritableDateText;
                else if (equalsIgnoringCase(value.key, kLastPeriod))
                    value.written = nextMonthText;
                else if (equalsIgnoringCase(value.key, kLastDepreciationPeriod))
                    value.written = monthText;
                break;
            case RecordedValue::Table::MonthEnd:
                // Statements 5 and 6 leave a period that is not a number as it was.
                if (const auto period = wholeNumber(value.key))
                    value.written = *period <= month ? "1" : "0";
                break;
        }
    }
    // Sorted so that changesSince can compare against a sorted later read without depending on the
    // server's order.
    std::sort(record.addedMonthRows.begin(), record.addedMonthRows.end());
    return record;
}

std::vector<std::string> changesSince(const RepairRecord& record, const RepairedRows& now)
{
    std::vector<std::string> changes;
    const std::vector<RecordedValue> current = flatten(now);
    // Each table is compared on its own, so a row count mismatch in one table does not hide
    // differences in the others.
    for (const auto table : {RecordedValue::Table::AccountSub, RecordedValue::Table::AccInformation,
                             RecordedValue::Table::MonthEnd}) {
        std::vector<const RecordedValue*> left;
        std::vector<const RecordedValue*> found;
        for (const RecordedValue& value : record.values)
            if (value.table == table)
                left.push_back(&value);
        for (const RecordedValue& value : current)
            if (value.table == table)
                found.push_back(&value);
        // When the counts differ, rows cannot be paired by position, so only the counts are
        // reported.
        if (left.size() != found.size()) {
            changes.push_back(tableName(table) + " 的行：修复后有 " + std::to_string(left.size()) +
                              " 行，现在有 " + std::to_string(found.size()) + " 行");
            continue;
        }
        for (std::size_t i = 0; i < left.size(); ++i) {
            const RecordedValue& then = *left[i];
            const RecordedValue& nowValue = *found[i];
            // A key that differs at the same position means the row set changed; its value is then
            // not compared.
            if (!equalsIgnoringCase(then.key, nowValue.key)) {
                changes.push_back(tableName(table) + " 的行：修复后为“" + then.key + "”，现在为“" +
                                  nowValue.key + "”");
            } else if (!sameValue(then.written, nowValue.before)) {
                changes.push_back(valueName(then) + "：修复后为 " + shownValue(then.written) + "，现在为 " +
                                  shownValue(nowValue.before));
            }
        }
    }
    // The month rows are checked only when statement 8 added some. Then now.modelIds must come
    // from a read with monthRowsQuery.
    if (!record.addedMonthRows.empty()) {
        std::vector<DbValue> monthRows = now.modelIds;
        std::sort(monthRows.begin(), monthRows.end());
        // The ids are compared as sorted lists, with sameValue, so trailing blanks do not count.
        if (monthRows.size() != record.addedMonthRows.size() ||
            !std::equal(monthRows.begin(), monthRows.end(), record.addedMonthRows.begin(), sameValue)) {
            changes.push_back("fa_VtsObject 中 " + std::to_string(record.closedMonth) +
                              " 月的行：修复添加了 " + std::to_string(record.addedMonthRows.size()) +
                              " 行（sModelID " + modelIds(record.addedMonthRows) + "），现在有 " +
                              std::to_string(monthRows.size()) + " 行（sModelID " + modelIds(monthRows) +
                              "）");
        }
    }
    return changes;
}

std::string valueName(const RecordedValue& value)
{
    switch (value.table) {
        case RecordedValue::Table::AccountSub:
            return "最新可修改月份（QMSYSTEM..ua_account_sub.iModiPeri）";
        case RecordedValue::Table::AccInformation:
            if (equalsIgnoringCase(value.key, kWritableDate))
                return "最新会计日期（AccInformation." + value.key + "）";
            if (equalsIgnoringCase(value.key, kLastPeriod))
                return "最新会计期间（AccInformation." + value.key + "）";
            // Any other AccInformation key is named as the last depreciation period.
            return "最后分配折旧期间（AccInformation." + value.key + "）";
        case RecordedValue::Table::MonthEnd:
            return "期间 " + value.key + " 的固定资产结账标志（GL_mEnd.bflag_FA）";
    }
    return {};
}

std::string shownValue(const DbValue& value)
{
    return value ? *value : "NULL";
}

void RepairRecords::keep(RepairRecord record)
{
    // Forgetting first keeps a single record for each server, account set and year.
    forget(record.server, record.accountId, record.fiscalYear);
    records_.push_back(std::move(record));
}

const RepairRecord* RepairRecords::find(std::string_view server, std::string_view accountId,
                                        std::string_view fiscalYear) const
{
    // The strings are compared exactly, including case; the first match is returned.
    for (const RepairRecord& record : records_)
        if (record.server == server && record.accountId == accountId && record.fiscalYear == fiscalYear)
            return &record;
    return nullptr;
}

void RepairRecords::forget(std::string_view server, std::string_view accountId, std::string_view fiscalYear)
{
    std::erase_if(records_, [&](const RepairRecord& record) {
        return record.server == server && record.accountId == accountId && record.fiscalYear == fiscalYear;
    });
}

}  // namespace famenu
