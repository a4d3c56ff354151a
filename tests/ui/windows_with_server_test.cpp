// The login and main windows against the SQL Server stand-in through the real driver:
// from the account list's first focus to a repair confirmed in the windows.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "login/ui/login_window.h"
#include "modal_answer.h"
#include "period/check_period_state.h"
#include "period/load_period_state.h"
#include "period/ui/main_window.h"
#include "repair/repair_fa.h"
#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"
#include "repair/undo_repair.h"
#include "shared/ui/qt_compat.h"
#include "support/standin_fixture.h"
#include "window_test.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

QStringList entries(const QComboBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

class WindowsWithServerTest : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        CloseDbConnection(connection);
    }

    // Server and password typed in, then Tab from the password box into the account list.
    LoginWindow& logOn(const std::string& password)
    {
        login_ = &navigator.showLoginWindow();
        showActive(*login_);
        box(u"txtServer"_s).setText(QString::fromStdString(standin.serverText()));
        box(u"txtPass"_s).setText(QString::fromStdString(password));
        box(u"txtPass"_s).setFocus();
        QTest::keyClick(&box(u"txtPass"_s), Qt::Key_Tab);
        return *login_;
    }

    // The user picks an account set, then a year, from the lists.
    void choose(const QString& account, const QString& year)
    {
        pick(list(u"Cob_Account"_s), account);
        if (!year.isEmpty())
            pick(list(u"Cob_Year"_s), year);
    }

    // Logs on unless a login window is already open, chooses and presses OK.
    MainWindow* openMainWindow(const QString& account, const QString& year)
    {
        if (login_.isNull())
            logOn(std::string(kStandinSaPassword));
        choose(account, year);
        login_->findChild<QPushButton*>(u"Cmd_OK"_s)->click();
        processDeletions();
        const QList<MainWindow*> shown = visibleWindows<MainWindow>();
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    QLineEdit& box(const QString& name) { return *login_->findChild<QLineEdit*>(name); }
    QComboBox& list(const QString& name) { return *login_->findChild<QComboBox*>(name); }

    StandinFixture standin;
    QPointer<LoginWindow> login_;

private:
    static void pick(QComboBox& list, const QString& entry)
    {
        const int index = list.findText(entry, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << entry.toStdString();
        list.setCurrentIndex(index);
        emit list.activated(index);  // what the list sends when the user picks an entry
    }
};

TEST_F(WindowsWithServerTest, FirstFocusOnTheAccountListConnectsFillsBothListsAndChoosesTheLatestYear)
{
    logOn(std::string(kStandinSaPassword));

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(entries(list(u"Cob_Account"_s)),
              (QStringList{u"[001]演示科技有限公司"_s, u"[002]华东贸易集团"_s, u"[003]北方制造股份"_s,
                           u"[004]南方物流有限公司"_s, u"[005]西部能源公司"_s, u"[006]中原农业合作社"_s,
                           u"[007]空帐套测试"_s}));
    EXPECT_EQ(list(u"Cob_Account"_s).currentIndex(), 0);
    EXPECT_EQ(state.accountId, "001");
    EXPECT_EQ(entries(list(u"Cob_Year"_s)), (QStringList{u"2008"_s, u"2009"_s}));
    EXPECT_EQ(list(u"Cob_Year"_s).currentText(), u"2009"_s);
    EXPECT_EQ(state.fiscalYear, "2009");
}

TEST_F(WindowsWithServerTest, AccountSetWithoutYearsShowsTheNoYearMessageAndKeepsTheYear)
{
    logOn(std::string(kStandinSaPassword));

    choose(u"[007]"_s, {});

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "无法正确获取帐套信息，\r\n\n请确认该服务器上正确安装了W7软件！");
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::InformationOk);
    EXPECT_EQ(messages.shown()[0].title, "提示");
    EXPECT_EQ(state.accountId, "007");
    EXPECT_EQ(list(u"Cob_Year"_s).count(), 0);
    EXPECT_EQ(state.fiscalYear, "2009");
}

// An account id that is not three digits cannot go into the year query: getYear answers it
// as any other failure of its read, and nothing is sent for it.
TEST_F(WindowsWithServerTest, AccountIdOutOfFormShowsTheNoYearMessageAndSendsNothing)
{
    standin.runScript("INSERT INTO QMSYSTEM..UA_ACCOUNT (cAcc_Id, cAcc_Name) VALUES ('1''-', N'引号帐套')");
    logOn(std::string(kStandinSaPassword));
    messages.clear();
    standin.clearLog();

    choose(u"[1'-]"_s, {});

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "无法正确获取帐套信息，\r\n\n请确认该服务器上正确安装了W7软件！");
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::InformationOk);
    EXPECT_EQ(messages.shown()[0].title, "提示");
    EXPECT_EQ(list(u"Cob_Year"_s).count(), 0);
    EXPECT_TRUE(standin.batches().empty()) << ::testing::PrintToString(standin.batches());
}

TEST_F(WindowsWithServerTest, RefusedLogOnLeavesTheListsEmptyAndTheNextFocusTriesAgain)
{
    logOn("wrong password");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(list(u"Cob_Account"_s).count(), 0);

    box(u"txtPass"_s).setText(QString::fromStdString(std::string(kStandinSaPassword)));
    box(u"txtPass"_s).setFocus();
    QTest::keyClick(&box(u"txtPass"_s), Qt::Key_Tab);

    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(list(u"Cob_Account"_s).count(), 7);
}

TEST_F(WindowsWithServerTest, OkLoadsTheMainWindowThenUnloadsTheLoginWindow)
{
    state.closedMonth = 7;
    logOn(std::string(kStandinSaPassword));
    NextWindowWatch<MainWindow> watch(*login_);
    MainWindow* mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);

    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(watch.visibleWhenHidden, 1) << "the main window is shown before the login window goes";
    EXPECT_TRUE(login_.isNull());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state.accountDatabase, "QMDATA_001_2008");
    const std::pair<QString, QString> shown[] = {
        {u"txtdStartDate"_s, u"2008-01-01"_s},
        {u"lblFANewDate"_s, u"2008-03-15"_s},
        {u"lblCloseM"_s, u"2"_s},
        {u"lblModifyM"_s, u"4"_s},
        {u"lblFANewPeriod"_s, u"4"_s},
        {u"lblFPPeriod"_s, u"2"_s},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(mainWindow->findChild<QLineEdit*>(name)->text(), text) << name.toStdString();
    EXPECT_EQ(state.startMonth, 1);
    EXPECT_EQ(state.closedMonth, 0);
}

TEST_F(WindowsWithServerTest, MissingValuesAreReportedOneByOneAndEndTheProgramWithoutTheMainWindow)
{
    MainWindow* mainWindow = openMainWindow(u"[005]"_s, u"2010"_s);

    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>(2, std::string(kMissingPeriodValueMessage))));
    EXPECT_EQ(lifetime.endings, 1);
}

struct FailedLoadCase {
    const char* name;
    const char* year;
    const char* script;
};

class FailedLoadTest : public WindowsWithServerTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoadTest, IsReportedAndTheLoginWindowStays)
{
    standin.runScript(GetParam().script);

    MainWindow* mainWindow = openMainWindow(u"[001]"_s, QString::fromUtf8(GetParam().year));

    EXPECT_EQ(mainWindow, nullptr);
    ASSERT_FALSE(login_.isNull());
    EXPECT_TRUE(login_->isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_FALSE(messages.shown()[0].text.empty());
    EXPECT_EQ(lifetime.endings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedLoadTest,
    ::testing::Values(FailedLoadCase{"UnreadableStartDate", "2008",
                                     "UPDATE QMDATA_001_2008..AccInformation SET cValue = N'不是日期' "
                                     "WHERE cSysID = 'FA' AND cName = 'dStartDate'"},
                      FailedLoadCase{"MissingAccountDatabase", "2009", "DROP DATABASE QMDATA_001_2009"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WindowsWithServerTest, RepairRunsThroughTheMonthAndBackupWindowsAndChangesTheDatabases)
{
    MainWindow* mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);
    ASSERT_NE(mainWindow, nullptr);
    const auto monthAnswer = answerNextModal<SetMonthWindow>([](SetMonthWindow& month) {
        auto* list = month.findChild<QComboBox*>(u"cobMonth"_s);
        EXPECT_EQ(list->currentText(), u"2"_s);
        list->setCurrentText(u"3"_s);
        month.findChild<QPushButton*>(u"cmdSet"_s)->click();
    });
    const auto backupAnswer = answerNextModal<BackupWindow>([](BackupWindow& backup) {
        backup.findChild<QCheckBox*>(u"Check1"_s)->click();
        backup.findChild<QPushButton*>(u"OKButton"_s)->click();
    });

    mainWindow->findChild<QPushButton*>(u"cmdRepair"_s)->click();

    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{std::string(findingMessage(Finding::MonthMismatch)),
                                        std::string(findingMessage(Finding::ClosedMonthGap)),
                                        "您确定最新已结账月份是：3月吗？", std::string(kRepairQuestion),
                                        std::string(kRepairSucceededMessage)}));
    EXPECT_EQ(state.closedMonth, 3);
    EXPECT_EQ(standin.readValue("select iModiPeri from QMSYSTEM..ua_account_sub "
                                "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"),
              DbValue("4"));
    EXPECT_EQ(standin.readValue("select bflag_FA from GL_mend where iperiod=3", "QMDATA_001_2008"),
              DbValue("1"));
}

// "UNDO" follows the record of the set and year shown: enabled after the repair, disabled for
// another year, enabled again after 登陆 back, and its undo puts the values back.
TEST_F(WindowsWithServerTest, UndoIsOfferedForTheRepairedSetAndYearOnlyAndPutsTheValuesBack)
{
    QPointer<MainWindow> mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);
    ASSERT_FALSE(mainWindow.isNull());
    const auto undoKey = [&] { return mainWindow->findChild<QAction*>(u"UNDO"_s); };
    EXPECT_FALSE(undoKey()->isEnabled());
    const auto monthAnswer = answerNextModal<SetMonthWindow>([](SetMonthWindow& month) {
        month.findChild<QComboBox*>(u"cobMonth"_s)->setCurrentText(u"3"_s);
        month.findChild<QPushButton*>(u"cmdSet"_s)->click();
    });
    const auto backupAnswer = answerNextModal<BackupWindow>([](BackupWindow& backup) {
        backup.findChild<QCheckBox*>(u"Check1"_s)->click();
        backup.findChild<QPushButton*>(u"OKButton"_s)->click();
    });
    mainWindow->findChild<QPushButton*>(u"cmdRepair"_s)->click();
    ASSERT_EQ(messages.texts().back(), kRepairSucceededMessage);
    EXPECT_TRUE(undoKey()->isEnabled());

    const auto logInAgain = [&](const QString& year) {
        mainWindow->onToolbarKey(u"LOGIN"_s);
        processDeletions();
        ASSERT_EQ(visibleWindows<LoginWindow>().size(), 1);
        login_ = visibleWindows<LoginWindow>().front();
        showActive(*login_);
        box(u"txtServer"_s).setText(QString::fromStdString(standin.serverText()));
        box(u"txtPass"_s).setText(QString::fromStdString(std::string(kStandinSaPassword)));
        box(u"txtPass"_s).setFocus();
        QTest::keyClick(&box(u"txtPass"_s), Qt::Key_Tab);
        mainWindow = openMainWindow(u"[001]"_s, year);
        ASSERT_FALSE(mainWindow.isNull());
    };
    logInAgain(u"2009"_s);
    EXPECT_FALSE(undoKey()->isEnabled()) << "another year";
    logInAgain(u"2008"_s);
    ASSERT_TRUE(undoKey()->isEnabled()) << "back to the repaired set and year";

    messages.clear();
    messages.answer({MessageAnswer::Yes});
    mainWindow->onToolbarKey(u"UNDO"_s);
    EXPECT_EQ(messages.texts().back(), kUndoSucceededMessage);
    EXPECT_FALSE(undoKey()->isEnabled());
    EXPECT_EQ(
        standin.readValue("select cValue from AccInformation where cSysID='FA' and cName='dWritableDate'",
                          "QMDATA_001_2008"),
        DbValue("2008-03-15"));
    EXPECT_EQ(standin.readValue("select bflag_FA from GL_mend where iperiod=3", "QMDATA_001_2008"),
              DbValue("0"));
}

TEST_F(WindowsWithServerTest, CancelledBackupSendsNothingAndTheNextRepairSkipsTheMonthWindow)
{
    MainWindow* mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);
    ASSERT_NE(mainWindow, nullptr);
    const auto monthAnswer = answerNextModal<SetMonthWindow>([](SetMonthWindow& month) {
        month.findChild<QPushButton*>(u"cmdSet"_s)->click();  // keeps the closed month shown, 2
    });
    const auto firstBackupAnswer = answerNextModal<BackupWindow>(
        [](BackupWindow& backup) { backup.findChild<QPushButton*>(u"CancelButton"_s)->click(); });
    mainWindow->findChild<QPushButton*>(u"cmdRepair"_s)->click();
    standin.clearLog();
    messages.clear();

    const auto secondBackupAnswer = answerNextModal<BackupWindow>([](BackupWindow& backup) {
        EXPECT_FALSE(backup.findChild<QCheckBox*>(u"Check1"_s)->isChecked());
        backup.close();
    });
    mainWindow->onToolbarKey(u"REP"_s);

    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{std::string(findingMessage(Finding::MonthMismatch)),
                                        std::string(findingMessage(Finding::ClosedMonthGap)),
                                        std::string(kRepairQuestion)}));
    // Not even a read: the question lists the top-up with its condition in words.
    EXPECT_TRUE(standin.batches().empty()) << ::testing::PrintToString(standin.batches());
    EXPECT_EQ(standin.readValue("select iModiPeri from QMSYSTEM..ua_account_sub "
                                "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"),
              DbValue("4"));
}

TEST_F(WindowsWithServerTest, BackToTheLoginAndExitClosesTheConnection)
{
    QPointer<MainWindow> mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);
    ASSERT_FALSE(mainWindow.isNull());
    NextWindowWatch<LoginWindow> watch(*mainWindow);

    mainWindow->onToolbarKey(u"LOGIN"_s);
    processDeletions();
    EXPECT_EQ(watch.visibleWhenHidden, 1) << "the login window is shown before the main window goes";
    EXPECT_TRUE(mainWindow.isNull());
    ASSERT_EQ(visibleWindows<LoginWindow>().size(), 1);
    ASSERT_TRUE(connection.isOpen());
    visibleWindows<LoginWindow>().front()->findChild<QPushButton*>(u"Cmd_Exit"_s)->click();
    processDeletions();

    EXPECT_TRUE(visibleWindows<QWidget>().isEmpty());
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(lifetime.endings, 0) << "the program ends with its last window, not at once";
}

TEST_F(WindowsWithServerTest, ExitButtonAndExitKeyOfTheMainWindowEndTheProgramAtOnce)
{
    MainWindow* mainWindow = openMainWindow(u"[001]"_s, u"2008"_s);
    ASSERT_NE(mainWindow, nullptr);

    mainWindow->findChild<QPushButton*>(u"cmdExit"_s)->click();
    mainWindow->onToolbarKey(u"EXIT"_s);

    EXPECT_EQ(lifetime.endings, 2);
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace famenu::testing
