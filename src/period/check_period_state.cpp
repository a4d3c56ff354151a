#include "period/check_period_state.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace famenu {
namespace {

// A whole number in the 16-bit range, with optional surrounding blanks and sign.
std::int16_t toInt16(std::string_view text, std::string_view what)
{
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);

    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw PeriodValueError("无法读取固定资产期间信息：" + std::string(what) + "“" + std::string(text) +
                               "”不是有效的月份。");
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace

std::string_view findingMessage(Finding finding)
{
    switch (finding) {
        case Finding::MonthMismatch:
            return "最新可修改月份与最新会计日期所属月份不同，请修复！";
        case Finding::PeriodMismatch:
            return "最新会计期间可能与最新可修改月份、最新会计日期所属月份不同，请修复！";
        case Finding::ClosedMonthGap:
            return "最新可修改月份-最新已结账月份<>1，请修复！";
    }
    return {};
}

std::vector<Finding> CheckPeriodState(const PeriodState& state, const RegionalDates& dates)
{
    const std::int16_t modifiable = toInt16(state.latestModifiableMonth, "最新可修改月份");
    const std::int16_t closed = toInt16(state.latestClosedMonth, "最新已结账月份");
    const auto accountingDate = dates.parse(state.latestAccountingDate);
    if (!accountingDate) {
        throw PeriodValueError("无法读取固定资产期间信息：最新会计日期“" + state.latestAccountingDate +
                               "”不是有效的日期。");
    }
    const auto dateMonth = static_cast<std::int16_t>(accountingDate->month);
    const std::int16_t period = toInt16(state.latestAccountingPeriod, "最新会计期间");

    const int difference = modifiable - closed;
    if (difference < std::numeric_limits<std::int16_t>::min() ||
        difference > std::numeric_limits<std::int16_t>::max())
        throw PeriodValueError("无法读取固定资产期间信息：最新可修改月份与最新已结账月份相差过大。");

    std::vector<Finding> findings;
    if (modifiable != dateMonth)
        findings.push_back(Finding::MonthMismatch);
    else if (period != modifiable)
        findings.push_back(Finding::PeriodMismatch);
    if (difference != 1)
        findings.push_back(Finding::ClosedMonthGap);
    return findings;
}

bool runConsistencyCheck(const PeriodState& state, const RegionalDates& dates, Messages& messages)
{
    const std::vector<Finding> findings = CheckPeriodState(state, dates);
    for (Finding finding : findings)
        messages.show(std::string(findingMessage(finding)), MessageStyle::OkOnly);
    if (findings.empty())
        messages.show(std::string(kNoFindingMessage), MessageStyle::OkOnly);
    return !findings.empty();
}

}  // namespace famenu
