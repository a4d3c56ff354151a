#pragma once
// Tells whether another instance of the same build is running. Holding the guard
// marks this process as the running instance; the operating system releases the mark
// when the process ends in any way, so nothing is left behind after a crash.
#include "shared/messages.h"

#include <memory>
#include <string>
#include <string_view>

namespace famenu {

class InstanceGuard {
public:
    explicit InstanceGuard(std::string name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // True when this is the first instance; it then stays the holder until destroyed.
    bool acquire();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The instance name of a build, the same for every start of that build by one user.
std::string instanceNameOf(std::string_view deliverable);

inline constexpr std::string_view kSecondInstanceMessage = "已经有一个实例正在执行！";

// The start-up decision: true when this process may go on to the welcome window;
// false after the user has been told that another instance is running.
inline bool startUp(InstanceGuard& guard, Messages& messages)
{
    if (guard.acquire())
        return true;
    messages.show(std::string(kSecondInstanceMessage), MessageStyle::ExclamationOk);
    return false;
}

}  // namespace famenu
