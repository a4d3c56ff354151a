#include "repair/ui/repair_with_windows.h"

#include "db/db_connection.h"
#include "repair/repair_flow.h"
#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"
#include "shared/app_state.h"
#include "shared/ui/window_messages.h"

namespace famenu {

void repairWithWindows(QWidget& owner, const PeriodState& shown, bool& needsRepair,
                       const RegionalDates& dates)
{
    ModalMonthWindow monthWindow(&owner, shown.latestClosedMonth);
    ModalBackupConfirmation backupWindow(&owner);
    runRepairFlow(shown, needsRepair, appState(), {monthWindow, backupWindow}, dbConnection(), dates,
                  windowMessages());
}

}  // namespace famenu
