// The order of the windows before the server is reached: welcome, then login. The steps
// after the login need the server and are in windows_with_server_test.cpp.
#include "app/ui/navigator.h"

#include "login/ui/login_window.h"
#include "shared/ui/qt_compat.h"
#include "welcome/deployment.h"
#include "welcome/edition_installed.h"
#include "welcome/ui/welcome_window.h"
#include "window_test.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// Each test starts the program through the fixture's navigator and then reads what it left behind:
// the visible windows, the messages shown, and lifetime.endings, which the tests expect to be 0 or
// 1.
class NavigatorTest : public WindowTest {
protected:
    // The welcome window shown at start; null, with the test failed, unless there is exactly one.
    WelcomeWindow* startProgram()
    {
        navigator.showWelcomeWindow();
        const QList<WelcomeWindow*> shown = visibleWindows<WelcomeWindow>();
        EXPECT_EQ(shown.size(), 1);
        // Returning null lets each caller stop with ASSERT_NE rather than dereference a missing
        // window; the EXPECT_EQ above has already failed the test in that case.
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    // Buttons are looked up by object name, so the names the tests pass must match the ones the
    // windows set.
    static void click(QWidget& window, const QString& name) { window.findChild<QPushButton*>(name)->click(); }
};

TEST_F(NavigatorTest, TheWelcomeWindowComesFirstAndAloneWithTheEditionOfThisBuild)
{
    WelcomeWindow* welcome = startProgram();
    ASSERT_NE(welcome, nullptr);

    // Counting every visible QWidget, not just welcome windows, shows that no other window opened
    // beside it.
    EXPECT_EQ(visibleWindows<QWidget>().size(), 1);
    EXPECT_TRUE(welcome->windowTitle().endsWith(u"固定资产菜单修复工具"_s));
}

TEST_F(NavigatorTest, InstalledEditionShowsTheLoginWindowThenUnloadsTheWelcomeWindow)
{
    // The std::string built with length 8 keeps the trailing NUL byte in the value. The key name
    // joins the uninstall path and the first product code, so the edition counts as installed
    // here.
    registry.addKey(std::string(kUninstallKeyPath) + std::string(deployment::kProductCodes[0]),
                    std::string("W7 10SP\0", 8));
    QPointer<WelcomeWindow> welcome = startProgram();
    ASSERT_FALSE(welcome.isNull());
    // The watch is set up before the click so it sees the moment the welcome window is hidden. A
    // visibleWhenHidden of 1 means the login window was already up at that moment.
    NextWindowWatch<LoginWindow> watch(*welcome);

    click(*welcome, u"Cmd_next"_s);
    // Runs pending deletions, so the QPointer turns null if the welcome window was unloaded.
    processDeletions();

    EXPECT_EQ(watch.visibleWhenHidden, 1) << "the login window is shown before the welcome window goes";
    EXPECT_TRUE(welcome.isNull());
    ASSERT_EQ(visibleWindows<LoginWindow>().size(), 1);
    EXPECT_EQ(visibleWindows<LoginWindow>().front()->findChild<QLineEdit*>(u"txtServer"_s)->text(),
              u"(local)"_s);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(lifetime.endings, 0);
}

TEST_F(NavigatorTest, MissingEditionEndsTheProgramAfterItsMessage)
{
    WelcomeWindow* welcome = startProgram();
    ASSERT_NE(welcome, nullptr);

    // No registry key is added in this test, so the edition check fails. The click then shows one
    // message and ends the program.
    click(*welcome, u"Cmd_next"_s);

    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(lifetime.endings, 1);
    EXPECT_TRUE(visibleWindows<LoginWindow>().isEmpty());
}

TEST_F(NavigatorTest, ExitOnTheWelcomeWindowEndsTheProgramAtOnce)
{
    WelcomeWindow* welcome = startProgram();
    ASSERT_NE(welcome, nullptr);

    click(*welcome, u"Cmd_Exit"_s);

    EXPECT_EQ(lifetime.endings, 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(visibleWindows<LoginWindow>().isEmpty());
}

}  // namespace
}  // namespace famenu::testing
