#pragma once
// The road from the repair button to the repair statements.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <string_view>

namespace famenu {

inline constexpr std::string_view kRepairQuestion = "您确定要进行固定资产菜单修复吗？";

// The month window, shown modally. It leaves the month in AppState's closedMonth and
// answers whether the repair goes on with it.
class MonthWindow {
public:
    virtual ~MonthWindow() = default;
    virtual bool chooseClosedMonth() = 0;
};

struct RepairFlowWindows {
    MonthWindow& monthWindow;
    BackupConfirmation& backup;
};

// The check with all its messages; then, when it found something, the month window
// (while no month is chosen), the repair question and the repair. needsRepair is the
// main window's field, set by the check.
void runRepairFlow(const PeriodState& shown, bool& needsRepair, AppState& state, RepairFlowWindows windows,
                   DbConnection& connection, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
