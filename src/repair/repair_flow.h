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

// Where the flow stopped.
enum class RepairFlowEnd {
    NoMonthChosen,   // the month window closed without a month
    RepairDeclined,  // No to the repair question
    RepairRan,       // RepairFA ran: it asked for the backup and told the user how it ended
};

// What follows a check of the values shown that found something (the main window runs that
// check first and keeps its outcome): the month window while state holds no month, the repair
// question and the repair. A month chosen in the month window goes into state at once and
// stays there for every later repair of this account set and year, whatever follows.
RepairFlowEnd runRepairFlow(const PeriodState& shown, AppState& state, RepairFlowWindows windows,
                            DbConnection& connection, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
