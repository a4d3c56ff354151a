#pragma once
// What the last repair of an account set and year changed, held for this run of the program
// only, so that 撤销修复 can put exactly that back: the values before, the values the repair
// wrote, and the month rows it added.
#include "db/db_connection.h"
#include "db/result_set.h"
#include "repair/repair_statements.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// The rows the repair statements change, as one read finds them.
struct RepairedRows {
    std::vector<DbValue> modifiableMonths;  // iModiPeri of the rows statement 1 finds
    // cName and cValue of the three AccInformation rows of statements 2 to 4, by cName.
    std::vector<std::pair<std::string, DbValue>> accInformation;
    std::vector<std::pair<DbValue, DbValue>> monthEnds;  // iperiod and bflag_FA of GL_mEnd, by iperiod
    std::vector<DbValue> modelIds;  // the first column of the read's further query, where it has one
};

// One value a repair statement set, where the statements find it again.
struct RecordedValue {
    enum class Table { AccountSub, AccInformation, MonthEnd };
    Table table = Table::AccountSub;
    std::string key;  // AccInformation: cName; GL_mEnd: iperiod; ua_account_sub: empty
    DbValue before;
    DbValue written;

    bool changed() const;
};

struct RepairRecord {
    std::string server;  // as the connection was opened
    std::string accountId;
    std::string fiscalYear;
    std::int16_t closedMonth = 0;  // M
    std::vector<RecordedValue> values;
    std::vector<DbValue> addedMonthRows;  // sModelID of the rows statement 8 added, sorted
};

// The read of every value the repair statements change, in one batch, each table under an
// update lock, and then furtherQuery where given (one of the two below). Texts as for every
// server release from 2000 on.
std::string repairedRowsQuery(std::string_view accountId, std::string_view fiscalYear,
                              std::string_view furtherQuery = {});
RepairedRows readRepairedRows(DbConnection& connection, std::string_view accountId,
                              std::string_view fiscalYear, std::string_view furtherQuery = {});
// The ids statement 8 adds as sModelID, kept from changing until the transaction ends.
std::string addedModelsQuery();
// The model ids of month M's rows, the range locked against inserts until the transaction ends.
std::string monthRowsQuery(std::int16_t month);

// The record of a repair with inputs, from what was read before statement 1 and the model ids
// of the month rows statement 8 added (none when it did not run).
RepairRecord makeRepairRecord(std::string server, const RepairInputs& inputs, const RepairedRows& before,
                              std::vector<DbValue> addedMonthRows);

// What someone changed since the repair: one line per value that no longer holds what the
// repair wrote, and for month rows of month M that are not exactly those it added. Empty: nothing.
std::vector<std::string> changesSince(const RepairRecord& record, const RepairedRows& now);

// How a value is named to the user.
std::string valueName(const RecordedValue& value);
// A value as the user reads it: its text, or NULL.
std::string shownValue(const DbValue& value);

// The records of this run, one per server, account set and year.
class RepairRecords {
public:
    // Replaces the record of the same server, account set and year.
    void keep(RepairRecord record);
    const RepairRecord* find(std::string_view server, std::string_view accountId,
                             std::string_view fiscalYear) const;
    void forget(std::string_view server, std::string_view accountId, std::string_view fiscalYear);

private:
    std::vector<RepairRecord> records_;
};

}  // namespace famenu
