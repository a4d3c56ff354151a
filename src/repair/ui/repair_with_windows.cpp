#include "repair/ui/repair_with_windows.h"

#include "repair/repair_flow.h"
#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"

namespace famenu {

bool repairWithWindows(QWidget& owner, const PeriodState& shown, AppState& state, DbConnection& connection,
                       const RegionalDates& dates, Messages& messages)
{
    ModalMonthWindow monthWindow(&owner, shown.latestClosedMonth, state.startMonth, messages);
    ModalBackupConfirmation backupWindow(&owner);
    const RepairFlowOutcome outcome =
        runRepairFlow(shown, state, {monthWindow, backupWindow}, connection, dates, messages);
    state.closedMonth = outcome.closedMonth;
    return outcome.needsRepair;
}

}  // namespace famenu
