#pragma once
// The repair's month and backup windows answered from a script, counting how often each came up.
#include "repair/repair_fa.h"

#include <cstdint>
#include <optional>
#include <string>

namespace famenu::testing {

class ScriptedRepairWindows final : public RepairWindows {
public:
    std::optional<std::int16_t> chooseClosedMonth(const std::string& latestClosedMonth,
                                                  std::int32_t startMonth) override
    {
        ++monthWindowShown;
        monthWindowStartedFrom = latestClosedMonth;
        monthWindowStartMonth = startMonth;
        return month;
    }
    bool confirmBackup() override
    {
        ++backupWindowShown;
        return backupConfirmed;
    }

    std::optional<std::int16_t> month;  // nullopt: the month window closes without one
    bool backupConfirmed = true;
    int monthWindowShown = 0;
    std::string monthWindowStartedFrom;
    std::int32_t monthWindowStartMonth = 0;
    int backupWindowShown = 0;
};

}  // namespace famenu::testing
