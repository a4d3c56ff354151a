/*
 * Turns the month window into plain values. The entries run from the start month to 12, and the
 * first selection is the entry equal to the latest closed month shown. MonthChoice keeps the month
 * parsed by confirm in month_, and close later reads it back. close yields a month only after a
 * confirm that was not refused.
 */
#include "repair/month_choice.h"

#include "period/check_period_state.h"

#include <charconv>

namespace famenu {

// A startMonth of 10 gives "10", "11", "12"; a startMonth above 12 gives an empty list.
std::vector<std::string> monthEntries(std::int32_t startMonth)
{
    std::vector<std::string> entries;
    for (std::int32_t month = startMonth; month <= 12; ++month)
        entries.push_back(std::to_string(month));
    return entries;
}

std::optional<std::size_t> initialMonthSelection(const std::vector<std::string>& entries,
                                                 std::string_view latestClosedMonth)
{
    // The comparison is exact text, so a shown "03" matches no entry, because to_string writes
    // "3".
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == latestClosedMonth)
            return i;
    return std::nullopt;
}

std::optional<std::int16_t> MonthChoice::confirm(std::string_view selectedEntry, Messages& messages)
{
    int month = 0;
    // from_chars must consume the whole entry: "7" parses, but "7a" or an empty entry throws
    // PeriodValueError.
    const auto [end, error] =
        std::from_chars(selectedEntry.data(), selectedEntry.data() + selectedEntry.size(), month);
    if (error != std::errc{} || end != selectedEntry.data() + selectedEntry.size())
        throw PeriodValueError("“" + std::string(selectedEntry) + "”不是有效的月份。");
    // The month is held before the question, so a month declined with No stays held for close.
    month_ = static_cast<std::int16_t>(month);

    if (month_ == 12) {
        messages.show(std::string(kMonth12ClosedMessage), MessageStyle::OkOnly);
        // A refused 12 is dropped, so close afterwards yields none.
        month_ = 0;
        return std::nullopt;
    }
    const std::string question = "您确定最新已结账月份是：" + std::string(selectedEntry) + "月吗？";
    if (messages.show(question, MessageStyle::YesNo, std::string(kMonthQuestionTitle)) != MessageAnswer::Yes)
        return std::nullopt;
    return month_;
}

std::optional<std::int16_t> MonthChoice::close() const
{
    // 0 marks no month held.
    if (month_ == 0)
        return std::nullopt;
    return month_;
}

}  // namespace famenu
