#pragma once
// The start-up decision: one running instance per build and user.
#include "app/instance_guard.h"
#include "shared/messages.h"

namespace famenu {

inline constexpr std::string_view kSecondInstanceMessage = "已经有一个实例正在执行！";

// The start-up decision: true when this process may go on to the welcome window;
// false after the user has been told that another instance is running.
bool startUp(InstanceGuard& guard, Messages& messages);

}  // namespace famenu
