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

// The month the month window holds while the user chooses (none at first), and what its two
// buttons make of it. Each returns the month the repair goes on with once the window closes,
// or none while it stays open (confirm) or when it closes without one (close).
class MonthChoice {
public:
    // "确定" with an entry selected: the entry is held first, then the user is asked; 12 is
    // refused and nothing is held.
    std::optional<std::int16_t> confirm(std::string_view selectedEntry, Messages& messages);
    // "关闭", the window manager's close and Esc: the repair goes on all the same while a month
    // is held (one declined with No stays held).
    std::optional<std::int16_t> close() const;

private:
    std::int16_t month_ = 0;  // 0: none
};

}  // namespace famenu
