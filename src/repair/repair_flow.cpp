#include "repair/repair_flow.h"

#include "period/check_period_state.h"

namespace famenu {

RepairFlowOutcome runRepairFlow(const PeriodState& shown, const AppState& state, RepairFlowWindows windows,
                                DbConnection& connection, const RegionalDates& dates, Messages& messages)
{
    RepairFlowOutcome outcome{.needsRepair = runConsistencyCheck(shown, dates, messages),
                              .closedMonth = state.closedMonth};
    if (!outcome.needsRepair)
        return outcome;

    if (outcome.closedMonth == 0) {
        const std::optional<std::int16_t> chosen = windows.monthWindow.chooseClosedMonth();
        if (!chosen)
            return outcome;
        outcome.closedMonth = *chosen;
    }

    AppState repairing = state;
    repairing.closedMonth = outcome.closedMonth;
    Message question{std::string(kRepairQuestion),
                     MessageStyle::YesNo,
                     {},
                     repairPreview(connection, repairing, shown.latestAccountingDate, dates)};
    if (messages.show(question) != MessageAnswer::Yes)
        return outcome;
    RepairFA(connection, repairing, shown.latestAccountingDate, windows.backup, dates, messages);
    return outcome;
}

}  // namespace famenu
