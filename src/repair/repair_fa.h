#pragma once
// The repair: from the month window through the repair question to the backup confirmation
// and the statements in one transaction.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "repair/repair_record.h"
#include "repair/repair_statements.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace famenu {

inline constexpr std::string_view kRepairQuestion = "您确定要进行固定资产菜单修复吗？";
inline constexpr std::string_view kRepairSucceededMessage = "固定资产菜单修复已成功，请重新登陆W7！";
inline constexpr std::string_view kRepairFailedMessage = "固定资产菜单修复失败，数据库没有任何改动。";

// What a repair works on and through, made once with the main window: the account set and
// year with the months (the chosen month is kept here), the open connection, the user's date
// forms and the message boxes; where records is given, a repair leaves there what it changed,
// for the undo.
struct RepairContext {
    AppState& state;
    DbConnection& connection;
    const RegionalDates& dates;
    Messages& messages;
    RepairRecords* records = nullptr;
};

// The repair's two questions that are windows of their own, each shown modally.
class RepairWindows {
public:
    virtual ~RepairWindows() = default;
    // The month window, starting from the latest closed month shown and offering the months
    // from startMonth: the month the repair goes on with, or nullopt when it does not go on.
    virtual std::optional<std::int16_t> chooseClosedMonth(const std::string& latestClosedMonth,
                                                          std::int32_t startMonth) = 0;
    // The backup window: true when the user confirmed the backup.
    virtual bool confirmBackup() = 0;
};

// The values a repair sends, from the state and the latest accounting date the main window
// shows. Throws PeriodValueError when that text is not a date and AccountValueError when the
// account id or the year is out of form.
RepairInputs repairInputs(const RepairContext& context, std::string_view latestAccountingDate);

// Where the flow stopped.
enum class RepairFlowEnd {
    NoMonthChosen,   // the month window closed without a month
    RepairDeclined,  // No to the repair question
    RepairRan,       // RepairFA ran: it asked for the backup and told the user how it ended
};

// What follows a check of the values shown that found something (the main window runs that
// check first and keeps its outcome): the month window while the state holds no month, the
// repair question with the statements the repair would send, and the repair. A month chosen
// in the month window goes into the state at once and stays there for every later repair of
// this account set and year, whatever follows. Values out of form (see repairInputs) are
// refused before the question, and nothing reaches the server before the user's Yes.
RepairFlowEnd runRepairFlow(const PeriodState& shown, RepairWindows& windows, const RepairContext& context);

// Asks for the backup confirmation, then sends the repair statements for inputs in one
// transaction and reports success; on any failure rolls everything back and tells the user
// so with the server's text. With records, the same transaction first reads the values the
// statements change and, when statement 8 ran, the rows it added; after the commit the record
// of this server, account set and year is replaced by this repair's.
void RepairFA(const RepairContext& context, RepairWindows& windows, const RepairInputs& inputs);

}  // namespace famenu
