// One running instance per build, across real processes: the test starts itself a
// second time (CreateProcess) in one of the helper modes below.
#include "app/instance_guard.h"
#include "support/scripted_messages.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace famenu {
namespace {

constexpr std::string_view kTryMode = "--try-instance";    // exit 0 when first, 1 when refused
constexpr std::string_view kHoldMode = "--hold-instance";  // hold until killed; signal the event
constexpr int kRefusedExitCode = 1;
// Upper bound on every wait for a child, so a child that hangs or never signals fails the test
// after a minute instead of stalling it.
constexpr DWORD kWaitMilliseconds = 60'000;

// Appending the process id keeps the name apart from the build's own instance name and from other
// test runs; with pid 4242 it is instanceNameOf(build) followed by ".test-4242".
std::string uniqueName(const char* build)
{
    return instanceNameOf(build) + ".test-" + std::to_string(GetCurrentProcessId());
}

// Starts this same executable again; main sees the mode argument and runs runChildMode instead of
// the tests.
class ChildProcess {
public:
    // This test program again, as "<mode> <instance name> [<ready event name>]".
    explicit ChildProcess(const std::string& arguments)
    {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        // The quotes keep a path with spaces as one argument; CreateProcessA is given the string's
        // writable buffer.
        std::string commandLine = "\"" + std::string(self) + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info_) != 0;
    }
    ~ChildProcess()
    {
        if (!started_)
            return;
        // Killing first means a child in hold mode, which sleeps forever, never outlives the test
        // that started it.
        kill();
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    HANDLE handle() const { return info_.hProcess; }

    // The exit code, or -1 when the process did not end in time.
    long exitCode() const
    {
        // -1 cannot be mistaken for the child's own codes 0 (got the instance) and 1 (refused).
        if (WaitForSingleObject(info_.hProcess, kWaitMilliseconds) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<long>(code);
    }

    // As the task manager ends a process: no clean-up runs in it.
    void kill()
    {
        // TerminateProcess runs no destructors in the child, so its InstanceGuard never releases
        // anything itself; waiting afterwards makes the process fully ended before the caller goes
        // on.
        TerminateProcess(info_.hProcess, 9);
        WaitForSingleObject(info_.hProcess, kWaitMilliseconds);
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

std::string tryArguments(const std::string& instanceName)
{
    return std::string(kTryMode) + " " + instanceName;
}

class Event {
public:
    // Manual-reset and initially unset; the parent creates it before starting the holder, so the
    // child's OpenEventA finds it by name.
    explicit Event(const std::string& name) : handle_(CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
    ~Event() { CloseHandle(handle_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

TEST(InstanceAcrossProcesses, SecondProcessIsRefusedWhileTheFirstRuns)
{
    // The inner scope ends first's lifetime at its closing brace, which must release the instance
    // for the later child to get it.
    const std::string name = uniqueName("famenu-repair-12");
    {
        InstanceGuard first(name);
        testing::ScriptedMessages messages;
        ASSERT_TRUE(startUp(first, messages));

        ChildProcess second(tryArguments(name));
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.exitCode(), kRefusedExitCode);
        EXPECT_TRUE(messages.shown().empty()) << "the first instance shows nothing";
    }
    ChildProcess afterTheFirstEnded(tryArguments(name));
    ASSERT_TRUE(afterTheFirstEnded.started());
    EXPECT_EQ(afterTheFirstEnded.exitCode(), 0);
}

TEST(InstanceAcrossProcesses, AnotherBuildRunsBesideIt)
{
    InstanceGuard twelve(uniqueName("famenu-repair-12"));
    ASSERT_TRUE(twelve.acquire());
    ChildProcess thirty(tryArguments(uniqueName("famenu-repair-30sp")));
    ASSERT_TRUE(thirty.started());
    EXPECT_EQ(thirty.exitCode(), 0);
}

TEST(InstanceAcrossProcesses, ReleasedWhenTheHolderIsKilled)
{
    const std::string name = uniqueName("famenu-repair-30sp");
    const std::string readyName = name + ".ready";
    Event ready(readyName);
    ChildProcess holder(std::string(kHoldMode) + " " + name + " " + readyName);
    ASSERT_TRUE(holder.started());
    // Waiting on the holder as well means a holder that exits before signalling ends the wait at
    // once with WAIT_OBJECT_0 + 1, failing the assertion.
    const HANDLE waitFor[] = {ready.handle(), holder.handle()};
    ASSERT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, kWaitMilliseconds), WAIT_OBJECT_0)
        << "the holder ended or did not get the instance";

    InstanceGuard whileRunning(name);
    testing::ScriptedMessages messages;
    EXPECT_FALSE(startUp(whileRunning, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kSecondInstanceMessage);

    holder.kill();
    InstanceGuard afterKill(name);
    EXPECT_TRUE(afterKill.acquire());
}

// The second process's side. Exit code 0: got the instance; 1: refused.
int runChildMode(std::string_view mode, const std::string& instanceName, const std::string& readyEvent)
{
    InstanceGuard guard(instanceName);
    testing::ScriptedMessages messages;
    if (!startUp(guard, messages))
        return kRefusedExitCode;
    // Hold mode signals only after startUp succeeded, so the parent's checks run while the
    // instance is certainly held; try mode returns at once.
    if (mode == kHoldMode) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyEvent.c_str());
        SetEvent(ready);
        Sleep(INFINITE);
    }
    return 0;
}

}  // namespace
}  // namespace famenu

int main(int argc, char** argv)
{
    // Child modes are picked out before gtest starts, so a child runs no tests; argv[3] is absent
    // in try mode and becomes an empty event name.
    if (argc >= 3 && (argv[1] == famenu::kTryMode || argv[1] == famenu::kHoldMode))
        return famenu::runChildMode(argv[1], argv[2], argc > 3 ? argv[3] : "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
