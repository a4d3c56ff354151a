#include "repair/ui/repair_with_windows.h"

#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"

namespace famenu {

RepairFlowEnd repairWithWindows(QWidget& owner, const PeriodState& shown, AppState& state,
                                DbConnection& connection, const RegionalDates& dates, Messages& messages)
{
    ModalMonthWindow monthWindow(&owner, shown.latestClosedMonth, state.startMonth, messages);
    ModalBackupConfirmation backupWindow(&owner, connection, state.accountDatabase, messages);
    return runRepairFlow(shown, state, {monthWindow, backupWindow}, connection, dates, messages);
}

}  // namespace famenu
