#pragma once
// The six fixed-asset period values, as the texts the main window shows.
#include <string>

namespace famenu {

struct PeriodState {
    std::string startDate;               // txtdStartDate
    std::string latestAccountingDate;    // lblFANewDate
    std::string latestClosedMonth;       // lblCloseM
    std::string latestModifiableMonth;   // lblModifyM
    std::string latestAccountingPeriod;  // lblFANewPeriod
    std::string lastDepreciationPeriod;  // lblFPPeriod
};

}  // namespace famenu
