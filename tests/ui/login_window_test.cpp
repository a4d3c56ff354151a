// The login window without a server: its design-time state, its focus rules and the
// guards that keep OK and the lists consistent.
#include "login/ui/login_window.h"

#include "modal_answer.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/qt_messages.h"
#include "window_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

constexpr const char* kServerMissing = "请输入服务器名称！";

class LoginWindowTest : public WindowTest {
protected:
    LoginWindow& openWindow() { return openWindow(messages); }
    LoginWindow& openWindow(Messages& shownThrough)
    {
        window_ = new LoginWindow(connection, state, shownThrough);
        showActive(*window_);
        return *window_;
    }

    QLineEdit& box(const QString& name) { return *window_->findChild<QLineEdit*>(name); }
    QComboBox& list(const QString& name) { return *window_->findChild<QComboBox*>(name); }
    QPushButton& button(const QString& name) { return *window_->findChild<QPushButton*>(name); }

    void fillLists()
    {
        list(u"Cob_Account"_s).addItems({u"[001]示例账套"_s, u"[002]第二账套"_s});
        list(u"Cob_Year"_s).addItems({u"2007"_s, u"2008"_s});
    }

    QPointer<LoginWindow> window_;
};

TEST_F(LoginWindowTest, OpensInItsDesignTimeState)
{
    LoginWindow& window = openWindow();

    EXPECT_EQ(window.windowTitle(), u"登陆"_s);
    EXPECT_EQ(box(u"txtServer"_s).text(), u"(local)"_s);
    EXPECT_EQ(box(u"txtPass"_s).text(), QString());
    EXPECT_EQ(box(u"txtPass"_s).echoMode(), QLineEdit::Password);
    EXPECT_EQ(box(u"txtPass"_s).style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), u'*');
    EXPECT_EQ(list(u"Cob_Account"_s).count(), 0);
    EXPECT_EQ(list(u"Cob_Year"_s).count(), 0);
    EXPECT_FALSE(list(u"Cob_Account"_s).isEditable());
    EXPECT_TRUE(button(u"Cmd_OK"_s).isDefault());
    EXPECT_EQ(QApplication::focusWidget(), &box(u"txtServer"_s));
    ASSERT_EQ(window.logicalDpiX(), 96);
    EXPECT_EQ(window.size(), QSize(540, 344)) << "8100 x 5160 twips at 96 dpi";
}

TEST_F(LoginWindowTest, TabMovesThroughTheControlsInTheirOrder)
{
    LoginWindow& window = openWindow();
    QStringList order;
    QWidget* widget = &box(u"txtServer"_s);
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != &box(u"txtServer"_s) && widget != &window);

    EXPECT_EQ(order, (QStringList{u"txtServer"_s, u"txtPass"_s, u"Cob_Account"_s, u"Cmd_OK"_s, u"Cmd_Exit"_s,
                                  u"Cob_Year"_s}));
}

TEST_F(LoginWindowTest, LeavingAnEmptyServerBoxAsksForTheServerOnceAndKeepsTheFocus)
{
    openWindow();
    box(u"txtServer"_s).clear();

    QTest::keyClick(&box(u"txtServer"_s), Qt::Key_Tab);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kServerMissing);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly);
    EXPECT_EQ(messages.shown()[0].title, "登陆提示");
    EXPECT_EQ(QApplication::focusWidget(), &box(u"txtServer"_s));
}

TEST_F(LoginWindowTest, LeavingThePasswordBoxWhileTheServerIsEmptyKeepsTheFocusThere)
{
    openWindow();
    box(u"txtPass"_s).setFocus(Qt::MouseFocusReason);
    box(u"txtServer"_s).clear();

    QTest::keyClick(&box(u"txtPass"_s), Qt::Key_Tab);

    // One message only: neither the server box's check nor a connection attempt of the
    // account list follows it.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kServerMissing});
    EXPECT_EQ(QApplication::focusWidget(), &box(u"txtPass"_s));
}

// The real message box moves the focus away and back; that is no leaving by the user.
TEST_F(LoginWindowTest, RealMessageBoxDoesNotBounceBetweenTheTwoChecks)
{
    QtMessages realMessages;
    openWindow(realMessages);
    box(u"txtServer"_s).clear();
    MessageBoxWatcher watcher;

    QTest::keyClick(&box(u"txtServer"_s), Qt::Key_Tab);
    // The window system gives the window back its activation once the box is gone; the
    // checks are over when it is active again.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));

    EXPECT_EQ(watcher.texts(), std::vector<std::string>{kServerMissing});
    EXPECT_EQ(window_->focusWidget(), &box(u"txtServer"_s));
}

TEST_F(LoginWindowTest, TypingInEitherBoxEmptiesBothLists)
{
    for (const QString& name : {u"txtServer"_s, u"txtPass"_s}) {
        SCOPED_TRACE(name.toStdString());
        openWindow();
        fillLists();
        box(name).setFocus();

        QTest::keyClick(&box(name), Qt::Key_X);

        EXPECT_EQ(list(u"Cob_Account"_s).count(), 0);
        EXPECT_EQ(list(u"Cob_Year"_s).count(), 0);
        window_->close();
        processDeletions();
    }
}

struct OkCase {
    const char* name;
    int account;  // selected entry, -1: none
    int year;
};

class LoginOkGuardTest : public LoginWindowTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(LoginOkGuardTest, OkNeedsBothAnAccountSetAndAYear)
{
    openWindow();
    fillLists();
    list(u"Cob_Account"_s).setCurrentIndex(GetParam().account);
    list(u"Cob_Year"_s).setCurrentIndex(GetParam().year);
    QSignalSpy loggedIn(window_.data(), &LoginWindow::loggedIn);

    button(u"Cmd_OK"_s).click();

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(state.accountDatabase.empty());
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_TRUE(window_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Selections, LoginOkGuardTest,
                         ::testing::Values(OkCase{"Neither", -1, -1}, OkCase{"AccountOnly", 0, -1},
                                           OkCase{"YearOnly", -1, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoginWindowTest, TypingAfterAChoiceLeavesOkWithNothingToDo)
{
    openWindow();
    fillLists();
    list(u"Cob_Account"_s).setCurrentIndex(0);
    list(u"Cob_Year"_s).setCurrentIndex(1);
    box(u"txtPass"_s).setFocus();
    QTest::keyClick(&box(u"txtPass"_s), Qt::Key_A);
    QSignalSpy loggedIn(window_.data(), &LoginWindow::loggedIn);

    button(u"Cmd_OK"_s).click();

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(state.accountDatabase.empty());
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(LoginWindowTest, EscapeDoesNotCloseTheWindowButExitDoes)
{
    openWindow();

    QTest::keyClick(window_.data(), Qt::Key_Escape);
    processDeletions();
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->isVisible());

    button(u"Cmd_Exit"_s).click();
    processDeletions();
    EXPECT_TRUE(window_.isNull());
}

}  // namespace
}  // namespace famenu::testing
