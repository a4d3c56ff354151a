#pragma once
// The repair itself: backup confirmation, then the statements in one transaction.
#include "db/db_connection.h"
#include "period/regional_dates.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <string>
#include <string_view>

namespace famenu {

inline constexpr std::string_view kRepairSucceededMessage = "固定资产菜单修复已成功，请重新登陆W7！";
inline constexpr std::string_view kRepairFailedMessage = "固定资产菜单修复失败，数据库没有任何改动。";

// The backup window, shown modally: true when the user confirmed the backup.
class BackupConfirmation {
public:
    virtual ~BackupConfirmation() = default;
    virtual bool confirmBackup() = 0;
};

// The statements with which a repair with these values would change the databases, one a
// line, for the user to read before confirming. Statement 8 goes out only when the month
// table lags behind M; the list says so in words rather than reading the table, since
// nothing may reach the server before the user's Yes.
std::string repairPreview(const AppState& state, std::string_view latestAccountingDate,
                          const RegionalDates& dates);

// Asks for the backup confirmation, then sends the repair statements in one
// transaction and reports success; on any failure rolls everything back and tells
// the user so with the server's text. latestAccountingDate is the text the main
// window shows. Before anything is sent, throws PeriodValueError when that text is not a
// date and AccountValueError when the account id or the year is out of form.
void RepairFA(DbConnection& connection, const AppState& state, std::string_view latestAccountingDate,
              BackupConfirmation& backup, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
