#pragma once
// The road from the repair button to the repair statements.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace famenu {

inline constexpr std::string_view kRepairQuestion = "您确定要进行固定资产菜单修复吗？";

// The month window, shown modally: the month the repair goes on with, or nullopt when it
// does not go on.
class MonthWindow {
public:
    virtual ~MonthWindow() = default;
    virtual std::optional<std::int16_t> chooseClosedMonth() = 0;
};

struct RepairFlowWindows {
    MonthWindow& monthWindow;
    BackupConfirmation& backup;
};

// What the flow decided, for the caller to keep.
struct RepairFlowOutcome {
    bool needsRepair = false;      // the check found something
    std::int16_t closedMonth = 0;  // the month held after the flow; 0: none chosen
};

// The check with all its messages; then, when it found something, the month window
// (while state holds no month), the repair question and the repair.
RepairFlowOutcome runRepairFlow(const PeriodState& shown, const AppState& state, RepairFlowWindows windows,
                                DbConnection& connection, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
