// The backup window, shown modally the way the repair shows it.
#include "repair/ui/backup_window.h"

#include "modal_answer.h"
#include "repair/ui/modal_repair_windows.h"
#include "shared/ui/qt_compat.h"
#include "window_test.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

QCheckBox& tick(BackupWindow& window)
{
    return *window.findChild<QCheckBox*>(u"Check1"_s);
}

QPushButton& button(BackupWindow& window, const QString& name)
{
    return *window.findChild<QPushButton*>(name);
}

enum class Leave { TickAndOk, Cancel, CloseBox, Escape };

struct Showing {
    Leave leave;
    bool confirmed;
};

class BackupWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state.accountDatabase = "QMDATA_001_2008";
    }

    ModalRepairWindows confirmation{nullptr, {state, connection, dates, messages}};
};

TEST_F(BackupWindowTest, OkButtonFollowsTheTick)
{
    const auto answer = answerNextModal<BackupWindow>([](BackupWindow& window) {
        EXPECT_EQ(window.windowTitle(), u"备份提示"_s);
        EXPECT_FALSE(tick(window).isChecked());
        EXPECT_FALSE(button(window, u"OKButton"_s).isEnabled());
        tick(window).click();
        EXPECT_TRUE(button(window, u"OKButton"_s).isEnabled());
        tick(window).click();
        EXPECT_FALSE(button(window, u"OKButton"_s).isEnabled());
        button(window, u"OKButton"_s).click();  // disabled: does nothing
        EXPECT_TRUE(window.isVisible());
        button(window, u"CancelButton"_s).click();
    });

    EXPECT_FALSE(confirmation.confirmBackup());
}

// The window has no default button: once ticked, Enter still does not confirm.
TEST_F(BackupWindowTest, EnterDoesNotConfirmOnceTicked)
{
    const auto answer = answerNextModal<BackupWindow>([](BackupWindow& window) {
        tick(window).click();
        tick(window).setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(&tick(window), key);
        EXPECT_TRUE(window.isVisible());
        button(window, u"CancelButton"_s).click();
    });

    EXPECT_FALSE(confirmation.confirmBackup());
}

// Ticks the box and presses Enter on the button; a window that stays open fails the test
// and is closed, so that the repair does not wait for ever.
void tickAndPressEnterOn(BackupWindow& window, const QString& name, const KeyPress& enter)
{
    tick(window).click();
    pressOnFocused(button(window, name), enter);
    if (window.isVisible()) {
        ADD_FAILURE() << "Enter did not press " << name.toStdString();
        window.close();
    }
}

// As on Windows: Enter presses the button that has the focus.
TEST_F(BackupWindowTest, EnterPressesTheFocusedButton)
{
    for (const KeyPress& enter : kEnterKeys) {
        SCOPED_TRACE(enter.key);
        {
            const auto answer = answerNextModal<BackupWindow>(
                [&](BackupWindow& window) { tickAndPressEnterOn(window, u"CancelButton"_s, enter); });
            EXPECT_FALSE(confirmation.confirmBackup());
        }
        {
            const auto answer = answerNextModal<BackupWindow>(
                [&](BackupWindow& window) { tickAndPressEnterOn(window, u"OKButton"_s, enter); });
            EXPECT_TRUE(confirmation.confirmBackup());
        }
        processDeletions();
    }
}

// One main window asks again and again; every showing starts unticked and disabled.
TEST_F(BackupWindowTest, EveryShowingStartsAfreshAndOnlyOkConfirms)
{
    const Showing showings[] = {
        {Leave::TickAndOk, true}, {Leave::Cancel, false}, {Leave::TickAndOk, true},
        {Leave::CloseBox, false}, {Leave::Escape, false},
    };
    for (const Showing& showing : showings) {
        SCOPED_TRACE(static_cast<int>(showing.leave));
        const auto answer = answerNextModal<BackupWindow>([&](BackupWindow& window) {
            EXPECT_FALSE(tick(window).isChecked());
            EXPECT_FALSE(button(window, u"OKButton"_s).isEnabled());
            switch (showing.leave) {
                case Leave::TickAndOk:
                    tick(window).click();
                    button(window, u"OKButton"_s).click();
                    break;
                case Leave::Cancel:
                    button(window, u"CancelButton"_s).click();
                    break;
                case Leave::CloseBox:
                    window.close();
                    break;
                case Leave::Escape:
                    QTest::keyClick(&window, Qt::Key_Escape);
                    break;
            }
        });

        EXPECT_EQ(confirmation.confirmBackup(), showing.confirmed);
        processDeletions();
        EXPECT_TRUE(visibleWindows<BackupWindow>().isEmpty());
    }
}

TEST_F(BackupWindowTest, TheBackupButtonIsTheOneNewControlLeftInTheButtonRow)
{
    const auto answer = answerNextModal<BackupWindow>([&](BackupWindow& window) {
        QStringList shown;
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                shown << child->objectName();
        shown.sort();
        EXPECT_EQ(shown, (QStringList{u"Background"_s, u"CancelButton"_s, u"Check1"_s, u"Image1"_s,
                                      u"Label1"_s, u"Label2"_s, u"OKButton"_s, u"cmdBackupNow"_s}));

        QPushButton& backUp = button(window, u"cmdBackupNow"_s);
        const QRect ok = button(window, u"OKButton"_s).geometry();
        const QRect picture = window.findChild<QWidget*>(u"Image1"_s)->geometry();
        EXPECT_EQ(backUp.text(), u"立即备份…"_s);
        EXPECT_EQ(backUp.geometry().top(), ok.top());
        EXPECT_EQ(backUp.height(), ok.height());
        EXPECT_GT(backUp.geometry().top(), picture.bottom());
        EXPECT_LT(backUp.geometry().right(), ok.left());
        EXPECT_LT(backUp.geometry().left(), picture.center().x());

        // Tab reaches it after the buttons of old, and Enter presses it: here, with no
        // connection open, the press ends in the driver's message.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button(window, u"CancelButton"_s).setFocus();
        QTest::keyClick(&button(window, u"CancelButton"_s), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &backUp);
        QTest::keyClick(&backUp, Qt::Key_Return);
        EXPECT_EQ(messages.shown().size(), 1u);
        button(window, u"CancelButton"_s).click();
    });

    EXPECT_FALSE(confirmation.confirmBackup());
}

}  // namespace
}  // namespace famenu::testing
