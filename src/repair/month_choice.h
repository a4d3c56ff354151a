#pragma once
// What the month window does, without the window: its entries and its two buttons.
#include "shared/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

inline constexpr std::string_view kMonth12ClosedMessage = "本年度12月份已结账，请进入下年度操作！";
inline constexpr std::string_view kMonthQuestionTitle = "结账月份选择";

// "StartMonth" up to "12"; none when the start month lies above 12.
std::vector<std::string> monthEntries(std::int32_t startMonth);
// The entry equal to the latest closed month shown, if there is one.
std::optional<std::size_t> initialMonthSelection(const std::vector<std::string>& entries,
                                                 std::string_view latestClosedMonth);

// "确定" with an entry selected: closedMonth takes the entry first, then the user is asked.
// True when the window closes with the month chosen.
bool confirmClosedMonth(std::string_view selectedEntry, std::int16_t& closedMonth, Messages& messages);
// "关闭", the window manager's close and Esc: true when the repair goes on all the same,
// because a month is still held (one declined with No stays chosen).
bool closingKeepsTheMonth(std::int16_t closedMonth);

}  // namespace famenu
