// One running instance per build.
#include "app/instance_guard.h"

#include "support/scripted_messages.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#endif

namespace famenu {
namespace {

std::string uniqueName(const char* build)
{
    // The process id suffix keeps the names used by concurrent test processes apart from each
    // other.
    return instanceNameOf(build) + "/test-" + std::to_string(::getpid());
}

TEST(StartUp, SecondInstanceOfTheSameBuildIsRefusedWithTheMessage)
{
    InstanceGuard first(uniqueName("famenu-repair-12"));
    InstanceGuard second(uniqueName("famenu-repair-12"));
    testing::ScriptedMessages messages;

    EXPECT_TRUE(startUp(first, messages));
    EXPECT_TRUE(messages.shown().empty());

    EXPECT_FALSE(startUp(second, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "已经有一个实例正在执行！");
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_EQ(messages.shown()[0].title, "固定资产菜单修复工具");

    // A fresh guard after the refused start-up shows that first still holds the name and that the
    // refusal did not release it.
    InstanceGuard third(uniqueName("famenu-repair-12"));
    EXPECT_FALSE(third.acquire()) << "the first instance goes on holding the build's name";
}

TEST(StartUp, AnotherBuildIsNotRefused)
{
    InstanceGuard twelve(uniqueName("famenu-repair-12"));
    InstanceGuard twentyOne(uniqueName("famenu-repair-21"));
    EXPECT_TRUE(twelve.acquire());
    EXPECT_TRUE(twentyOne.acquire());
}

#ifndef _WIN32  // fork and signals; the Windows counterpart is in tests/windows
TEST(StartUp, ReleasedWhenTheHolderEndsEvenByKill)
{
    const std::string name = uniqueName("famenu-repair-30sp");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes the name and reports over the pipe, so the parent runs its checks only
        // once the name is held. pause keeps the child holding the name until it is killed.
        InstanceGuard holder(name);
        const char held = holder.acquire() ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, '1');

    InstanceGuard whileRunning(name);
    EXPECT_FALSE(whileRunning.acquire());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructor in the child, so this acquire succeeds only if ending the process
    // alone frees the name. waitpid before it makes sure the child has ended.
    InstanceGuard afterKill(name);
    EXPECT_TRUE(afterKill.acquire());
    ::close(ready[0]);
    ::close(ready[1]);
}
#endif

}  // namespace
}  // namespace famenu
