#pragma once
// What the month window does, without the window: its entries and its two buttons.
#include "shared/app_state.h"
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

// "确定" with an entry selected. Returns true when the window closes.
bool confirmClosedMonth(std::string_view selectedEntry, AppState& state, Messages& messages);
// "关闭", the window manager's close and Esc, after the window has closed.
void closeMonthWindow(AppState& state);

}  // namespace famenu
