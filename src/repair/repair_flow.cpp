#include "repair/repair_flow.h"

#include "period/check_period_state.h"

namespace famenu {

void runRepairFlow(const PeriodState& shown, bool& needsRepair, AppState& state, RepairFlowWindows windows,
                   DbConnection& connection, const RegionalDates& dates, Messages& messages)
{
    needsRepair = false;
    needsRepair = runConsistencyCheck(shown, dates, messages);
    if (!needsRepair)
        return;

    if (state.closedMonth == 0 && !windows.monthWindow.chooseClosedMonth())
        return;

    Message question{std::string(kRepairQuestion),
                     MessageStyle::YesNo,
                     {},
                     repairPreview(connection, state, shown.latestAccountingDate, dates)};
    if (messages.show(question) != MessageAnswer::Yes)
        return;
    RepairFA(connection, state, shown.latestAccountingDate, windows.backup, dates, messages);
}

}  // namespace famenu
