#include "period/check_period_state.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace famenu {
namespace {

// A number as a 16-bit signed integer, with optional surrounding blanks and sign. Any
// month the server holds (13 and -1 among them) is compared as it stands; only a value
// outside 16 bits is refused, never narrowed into them.
std::int16_t toInt16(std::string_view text, std::string_view what)
{
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);

    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        throw PeriodValueError("无法读取固定资产期间信息：" + std::string(what) + "“" + std::string(text) +
                               "”不是 -32768 到 32767 之间的整数。");
    }
    return value;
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

    // A 16-bit difference: one that does not fit fails like a value that does not.
    const int difference = modifiable - closed;
    if (difference < std::numeric_limits<std::int16_t>::min() ||
        difference > std::numeric_limits<std::int16_t>::max()) {
        throw PeriodValueError("无法读取固定资产期间信息：最新可修改月份 " + std::to_string(modifiable) +
                               " 与最新已结账月份 " + std::to_string(closed) + " 之差超出 -32768 到 32767。");
    }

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
