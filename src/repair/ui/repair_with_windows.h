#pragma once
// The repair flow as the main window runs it: with the month window and the backup window.
#include "period/period_state.h"
#include "period/regional_dates.h"

class QWidget;

namespace famenu {

// The flow on the values shown, over the shared connection and the program's state; the
// month and backup windows belong to owner. needsRepair is the main window's field.
void repairWithWindows(QWidget& owner, const PeriodState& shown, bool& needsRepair,
                       const RegionalDates& dates);

}  // namespace famenu
