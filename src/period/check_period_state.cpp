#include "period/check_period_state.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace famenu {
namespace {

constexpr int kFirstMonth = 0;  // nothing closed yet
constexpr int kLastMonth = 12;

// A month number from 0 to 12, with optional surrounding blanks and sign. A value from
// the server outside that range is refused, never narrowed into it.
std::int16_t toMonth(std::string_view text, std::string_view what)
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
        value < kFirstMonth || value > kLastMonth) {
        throw PeriodValueError("无法读取固定资产期间信息：" + std::string(what) + "“" + std::string(text) +
                               "”不是有效的月份（0 到 12）。");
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
    const std::int16_t modifiable = toMonth(state.latestModifiableMonth, "最新可修改月份");
    const std::int16_t closed = toMonth(state.latestClosedMonth, "最新已结账月份");
    const auto accountingDate = dates.parse(state.latestAccountingDate);
    if (!accountingDate) {
        throw PeriodValueError("无法读取固定资产期间信息：最新会计日期“" + state.latestAccountingDate +
                               "”不是有效的日期。");
    }
    const auto dateMonth = static_cast<std::int16_t>(accountingDate->month);
    const std::int16_t period = toMonth(state.latestAccountingPeriod, "最新会计期间");

    const int difference = modifiable - closed;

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
