#pragma once
// The title of every message box that has no title of its own, the same in every build.
#include <string_view>

namespace famenu {

inline constexpr std::string_view kApplicationTitle = "固定资产菜单修复工具";

}  // namespace famenu
