#pragma once
// The consistency check over the period values.
#include "period/period_state.h"
#include "period/regional_dates.h"
#include "shared/messages.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace famenu {

enum class Finding { MonthMismatch, PeriodMismatch, ClosedMonthGap };

inline constexpr std::string_view kNoFindingMessage = "该账套固定资产日期信息没有错误，不用修复！";
std::string_view findingMessage(Finding finding);

// A period value that cannot be converted; the check stops with no finding.
class PeriodValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The findings in the order they are looked for. Throws PeriodValueError.
std::vector<Finding> CheckPeriodState(const PeriodState& state, const RegionalDates& dates);

// The check as the user runs it: one message per finding, or the all-clear message.
// Returns NeedsRepair: true when at least one finding was reported. Throws
// PeriodValueError before any message when a value cannot be read.
bool runConsistencyCheck(const PeriodState& state, const RegionalDates& dates, Messages& messages);

}  // namespace famenu
