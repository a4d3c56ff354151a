#pragma once
// 撤销修复: puts back what the last repair of an account set and year changed, in one
// transaction, and only while nobody has changed those values since.
#include "db/db_connection.h"
#include "repair/repair_record.h"
#include "shared/messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

inline constexpr std::string_view kUndoSucceededMessage = "固定资产菜单修复已撤销，请重新登陆W7！";
inline constexpr std::string_view kUndoFailedMessage = "撤销修复失败，数据库没有任何改动。";
inline constexpr std::string_view kUndoRefusedMessage =
    "修复之后以下数值已被改动，撤销修复没有进行，数据库没有任何改动。如需恢复，请使用修复前的备份：";

// A statement of the undo and the number of rows it must change; any other count means the
// rows are not those the repair left, and the undo is rolled back.
struct CountedStatement {
    std::string sql;
    std::int64_t rows = 0;
};

// The statements that put the record's values back, each conditioned on the value the repair
// wrote, and the removal of the month rows it added. Empty text in notExact: the record can be
// put back exactly; otherwise it says why not (rows the statements cannot tell apart that held
// different values before).
std::vector<CountedStatement> undoStatements(const RepairRecord& record, std::string* notExact = nullptr);

// The question before the undo: each value as the repair left it and as it was before, the
// month rows to be removed; its details hold the statements.
Message undoQuestion(const RepairRecord& record);

enum class UndoEnd {
    NoRecord,  // nothing kept for this server, account set and year
    Declined,  // No to the question, or the record cannot be put back exactly
    Refused,   // someone changed a value since: nothing written
    Failed,    // the server refused or the link broke: rolled back
    Undone,
};

// The undo of the last repair of accountId and fiscalYear on the connection's server: the
// question, then in one transaction the read under update locks, the comparison with what the
// repair wrote, the statements and the commit, and one message how it ended. The record is
// forgotten only when the undo was committed.
UndoEnd undoLastRepair(DbConnection& connection, Messages& messages, RepairRecords& records,
                       std::string_view accountId, std::string_view fiscalYear);

}  // namespace famenu
