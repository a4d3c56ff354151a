#pragma once
// The repair flow as the main window runs it: with the month window and the backup window.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "repair/repair_flow.h"
#include "shared/app_state.h"
#include "shared/messages.h"

class QWidget;

namespace famenu {

// The flow on the values shown, once their check has found something, over connection, for
// the account set and year in state; the month and backup windows belong to owner.
RepairFlowEnd repairWithWindows(QWidget& owner, const PeriodState& shown, AppState& state,
                                DbConnection& connection, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
