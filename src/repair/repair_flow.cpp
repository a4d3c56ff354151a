/*
 * Leads from the repair button to the repair. The month window appears only while state holds no
 * month, and its choice is stored in state at once. The repair question carries a preview of the
 * statements, and RepairFA runs only on Yes.
 */
#include "repair/repair_flow.h"

namespace famenu {

RepairFlowEnd runRepairFlow(const PeriodState& shown, AppState& state, RepairFlowWindows windows,
                            DbConnection& connection, const RegionalDates& dates, Messages& messages)
{
    // A nonzero closedMonth left by an earlier repair skips the month window.
    if (state.closedMonth == 0) {
        const std::optional<std::int16_t> chosen = windows.monthWindow.chooseClosedMonth();
        if (!chosen)
            return RepairFlowEnd::NoMonthChosen;
        // Stored before the question, so the month stays even when the user answers No.
        state.closedMonth = *chosen;
    }

    Message question{std::string(kRepairQuestion),
                     MessageStyle::YesNo,
                     {},
                     repairPreview(state, shown.latestAccountingDate, dates)};
    if (messages.show(question) != MessageAnswer::Yes)
        return RepairFlowEnd::RepairDeclined;
    RepairFA(connection, state, shown.latestAccountingDate, windows.backup, dates, messages);
    return RepairFlowEnd::RepairRan;
}

}  // namespace famenu
