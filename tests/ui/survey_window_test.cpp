// The survey window against the SQL Server stand-in through the real driver: its rows and
// their order, the summary, cancelling, a lost connection, copying, and opening a row in the
// main window from the toolbar's "ALL".
#include "survey/ui/survey_window.h"

#include "db/db_connection.h"
#include "login/login_connection.h"
#include "login/ui/login_window.h"
#include "modal_answer.h"
#include "period/ui/main_window.h"
#include "shared/ui/qt_compat.h"
#include "support/standin_fixture.h"
#include "support/survey_account_sets.h"
#include "window_test.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// Upper bound, in milliseconds, on every wait for the survey's reads; each wait ends early once
// its condition holds.
constexpr int kSurveyLimitMs = 20000;

class SurveyWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        standin.runScript(kSurveyAccountSets);
        ASSERT_TRUE(OpenDbConnection(connection, standin.serverText(), "SA", standin.saPassword(), messages));
    }

    void TearDown() override
    {
        // The fixture's tear-down runs first, so the connection is still open while its windows
        // are torn down; only then is the connection closed.
        WindowTest::TearDown();
        CloseDbConnection(connection);
    }

    SurveyWindow& showSurvey()
    {
        // The window has no parent. survey_ is a QPointer, so it turns null if the window is
        // deleted.
        survey_ = new SurveyWindow(nullptr, connection, dates, messages);
        survey_->show();
        return *survey_;
    }

    // A disabled cmdCancel marks the survey as stopped, whether it ran to its end, was cancelled
    // or lost its connection.
    static bool finished(SurveyWindow& window) { return !button(window, u"cmdCancel"_s).isEnabled(); }
    static void waitUntilFinished(SurveyWindow& window)
    {
        // qWaitFor processes events while it polls, so the survey's reads keep running. A timeout
        // records a fatal failure and returns from this helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished(window); }, kSurveyLimitMs));
    }

    static QPushButton& button(QWidget& window, const QString& name)
    {
        return *window.findChild<QPushButton*>(name);
    }
    static QTableView& table(QWidget& window) { return *window.findChild<QTableView*>(u"grdSurvey"_s); }
    static QString summary(QWidget& window) { return window.findChild<QLabel*>(u"lblSummary"_s)->text(); }

    // One column of every row, top to bottom.
    static QStringList column(QWidget& window, int column)
    {
        // Reads through the model rather than the view, so rows outside the visible area are
        // included too.
        const QAbstractItemModel& model = *table(window).model();
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column).data().toString();
        return texts;
    }

    // Account cells begin with the bracketed code, as in "[002]华东贸易集团", so startsWith matches
    // "[002]". The year must match whole because one account appears in several years. Returns -1
    // when no row matches.
    static int rowOf(QWidget& window, const QString& account, const QString& year)
    {
        const QStringList accounts = column(window, 1);
        const QStringList years = column(window, 2);
        for (int row = 0; row < accounts.size(); ++row)
            if (accounts[row].startsWith(account) && years[row] == year)
                return row;
        return -1;
    }

    // Press, release, then the second press that the system reports as a double-click.
    static void doubleClick(QWidget& window, int row)
    {
        QTableView& view = table(window);
        // Column 1 is the account column; every event is sent to the center of that row's cell.
        const QPoint cell = view.visualRect(view.model()->index(row, 1)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell);
    }

    static void select(QWidget& window, int row)
    {
        QTableView& view = table(window);
        // The tests read cmdOpen's enabled state right after this call, so setting the current
        // index must be enough to update it.
        view.setCurrentIndex(view.model()->index(row, 1));
    }

    StandinFixture standin;
    QPointer<SurveyWindow> survey_;
};

TEST_F(SurveyWindowTest, RowsNeedingRepairComeFirstAndMarkedThenTheUncheckedThenTheRest)
{
    SurveyWindow& window = showSurvey();
    waitUntilFinished(window);

    EXPECT_EQ(window.windowTitle(), u"固定资产菜单修复工具－全部检测"_s);
    EXPECT_EQ(column(window, 1),
              (QStringList{u"[001]演示科技有限公司"_s, u"[002]华东贸易集团"_s, u"[003]北方制造股份"_s,
                           u"[004]南方物流有限公司"_s, u"[006]中原农业合作社"_s, u"[008]月份不符测试"_s,
                           u"[005]西部能源公司"_s, u"[007]空帐套测试"_s, u"[009]已删除账套"_s,
                           u"[010]日期无效测试"_s, u"[001]演示科技有限公司"_s}));
    EXPECT_EQ(column(window, 2),
              (QStringList{u"2008"_s, u"2009"_s, u"2010"_s, u"2009"_s, u"2011"_s, u"2012"_s, u"2010"_s,
                           QString(), u"2013"_s, u"2014"_s, u"2009"_s}));
    const QStringList status = column(window, 0);
    EXPECT_EQ(status.count(u"需要修复"_s), 6);
    EXPECT_EQ(status.mid(0, 6), QStringList(6, u"需要修复"_s));
    EXPECT_EQ(status.back(), u"正常"_s);
    const QAbstractItemModel& model = *table(window).model();
    // Column 9 holds the check result. The first row, which needs repair, has a red foreground;
    // the last row, marked normal, has no foreground role at all.
    EXPECT_EQ(model.index(0, 9).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(model.index(10, 9).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(
        model.index(0, 9).data().toString(),
        u"最新可修改月份与最新会计日期所属月份不同，请修复！ 最新可修改月份-最新已结账月份<>1，请修复！"_s);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"最新可修改月份"_s);

    EXPECT_EQ(summary(window), u"共检测 11 个账套年度，其中 6 个需要修复"_s);
    const auto* progress = window.findChild<QProgressBar*>(u"prgSurvey"_s);
    EXPECT_EQ(progress->maximum(), 10);
    EXPECT_EQ(progress->value(), 10);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SurveyWindowTest, CancelStopsTheReadsAndKeepsTheRowsSoFar)
{
    // Reads of the databases 002 to 009 are each slowed by 40 ms, so the cancel lands partway
    // through the survey.
    standin.delayWhen("QMDATA_00[2-9]", std::chrono::milliseconds(40));
    SurveyWindow& window = showSurvey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table(window).model()->rowCount() >= 2; }, kSurveyLimitMs));

    button(window, u"cmdCancel"_s).click();
    // Row and batch counts are taken right after the cancel. The timer below lets any slice that
    // was already due run before the counts are compared.
    const int rows = table(window).model()->rowCount();
    const std::size_t sent = standin.batches().size();
    // A timer started now fires after any slice of reads that was due before the cancel (a
    // slice reads to its end, so a read it made is in the stand-in's batches by then).
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(0);
    ASSERT_TRUE(fired.wait(kSurveyLimitMs));

    // Fewer than the full 11 rows shows the cancel cut the survey short.
    EXPECT_LT(rows, 11);
    EXPECT_EQ(table(window).model()->rowCount(), rows);
    EXPECT_EQ(standin.batches().size(), sent) << "nothing read after the cancel";
    EXPECT_TRUE(summary(window).startsWith(u"检测已取消。共检测 "_s)) << summary(window).toStdString();
    EXPECT_FALSE(button(window, u"cmdCancel"_s).isEnabled());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SurveyWindowTest, ALostConnectionStopsWithAMessageAndKeepsTheRowsRead)
{
    // Dropping the connection on the read of 003's 2010 database stops the survey. Only the three
    // rows read before that point stay.
    standin.dropWhen("QMDATA_003_2010");
    SurveyWindow& window = showSurvey();
    waitUntilFinished(window);

    ASSERT_EQ(messages.shown().size(), 1u);
    // rfind at position 0 checks that the text starts with the phrase, leaving room for detail
    // after it.
    EXPECT_EQ(messages.shown()[0].text.rfind("与服务器的连接已断开，全部检测已停止", 0), 0u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_EQ(column(window, 1),
              (QStringList{u"[001]演示科技有限公司"_s, u"[002]华东贸易集团"_s, u"[001]演示科技有限公司"_s}));
    EXPECT_EQ(summary(window), u"检测已中断。共检测 3 个账套年度，其中 2 个需要修复"_s);
}

TEST_F(SurveyWindowTest, CopyButtonAndCtrlCPutTheWholeTableOnTheClipboardTabSeparated)
{
    SurveyWindow& window = showSurvey();
    waitUntilFinished(window);
    // A current row is set so the Ctrl+C check below can show that the copy ignores it.
    select(window, 3);

    QApplication::clipboard()->clear();
    button(window, u"cmdCopy"_s).click();
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split(u"\r\n"_s);
    // Every line ends in \r\n, so the split leaves an empty string after the last line: 1 title
    // line plus 11 rows plus 1 gives 13.
    ASSERT_EQ(lines.size(), 13) << "titles, eleven rows and the empty rest after the last line end";
    EXPECT_EQ(lines[0],
              u"状态\t账套\t会计年度\t最新可修改月份\t最新已结账月份\t最新会计日期\t最新会计期间\t"
              u"开始使用日期\t最后分配折旧期间\t检测结果"_s);
    EXPECT_EQ(
        lines[1],
        u"需要修复\t[001]演示科技有限公司\t2008\t4\t2\t2008-03-15\t4\t2008-01-01\t2\t"
        u"最新可修改月份与最新会计日期所属月份不同，请修复！ 最新可修改月份-最新已结账月份<>1，请修复！"_s);
    // Row 9 is the deleted account set, whose status reads 无法检测.
    EXPECT_EQ(lines[9].section(u'\t', 0, 2), u"无法检测\t[009]已删除账套\t2013"_s);

    QApplication::clipboard()->clear();
    table(window).setFocus();
    QTest::keyClick(&table(window), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), copied) << "the whole table, not the current cell";
}

TEST_F(SurveyWindowTest, RowsWhoseValuesWereNotAllReadCannotBeOpened)
{
    SurveyWindow& window = showSurvey();
    waitUntilFinished(window);
    QSignalSpy chosen(&window, &SurveyWindow::accountYearChosen);

    for (const auto& [account, year] : {std::pair{u"[005]"_s, u"2010"_s}, std::pair{u"[007]"_s, QString()},
                                        std::pair{u"[009]"_s, u"2013"_s}}) {
        // Each of these three rows lacks some read value, so both cmdOpen and a double-click must
        // refuse it.
        const int row = rowOf(window, account, year);
        ASSERT_GE(row, 0) << account.toStdString();
        select(window, row);
        EXPECT_FALSE(button(window, u"cmdOpen"_s).isEnabled()) << account.toStdString();
        doubleClick(window, row);
    }
    select(window, rowOf(window, u"[010]"_s, u"2014"_s));
    EXPECT_TRUE(button(window, u"cmdOpen"_s).isEnabled()) << "read, though the check cannot use its date";

    // None of the double-clicks on the refused rows emitted accountYearChosen.
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

// The main window of account set 001, year 2009, as the login window leaves it.
class SurveyFromTheMainWindowTest : public SurveyWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    MainWindow& openMainWindow()
    {
        // getAccount fills the login window. Cmd_OK then opens the main window for 001, year 2009,
        // and processDeletions removes the login window.
        LoginWindow& login = navigator.showLoginWindow();
        login.getAccount();
        login.findChild<QPushButton*>(u"Cmd_OK"_s)->click();
        processDeletions();
        const QList<MainWindow*> shown = visibleWindows<MainWindow>();
        EXPECT_EQ(shown.size(), 1);
        return *shown.front();
    }

    static QString shown(QWidget& main, const QString& box)
    {
        return main.findChild<QLineEdit*>(box)->text();
    }

    static void pressToolbarKey(MainWindow& main, const QString& key)
    {
        auto* toolbar = main.findChild<QToolBar*>(u"Toolbar1"_s);
        // Clicks the tool button of each action whose object name equals key.
        for (QAction* action : toolbar->actions())
            if (action->objectName() == key)
                qobject_cast<QToolButton*>(toolbar->widgetForAction(action))->click();
    }
};

TEST_P(SurveyFromTheMainWindowTest, OpeningARowLoadsItInTheMainWindowAsTheLoginWindowWould)
{
    // A true parameter opens the row by double-click; false opens it with the cmdOpen button.
    const bool byDoubleClick = GetParam();
    QPointer<MainWindow> first = &openMainWindow();
    ASSERT_EQ(shown(*first, u"lblModifyM"_s), u"5"_s);
    // A month is chosen for 001 before the switch. The new account set must not inherit it, and
    // closedMonth is expected back at 0.
    state.closedMonth = 5;

    // The survey is modal over the main window, so all work on it happens in this handler, while
    // the toolbar click below is still inside the modal loop.
    const auto answer = answerNextModal<SurveyWindow>([byDoubleClick](SurveyWindow& window) {
        EXPECT_EQ(window.parentWidget(), visibleWindows<MainWindow>().value(0));
        waitUntilFinished(window);
        const int row = rowOf(window, u"[002]"_s, u"2009"_s);
        select(window, row);
        if (byDoubleClick)
            doubleClick(window, row);
        else
            button(window, u"cmdOpen"_s).click();
    });
    pressToolbarKey(*first, u"ALL"_s);
    processDeletions();

    EXPECT_TRUE(first.isNull()) << "the main window of 001 is unloaded";
    const QList<MainWindow*> windows = visibleWindows<MainWindow>();
    ASSERT_EQ(windows.size(), 1);
    MainWindow& second = *windows.front();
    EXPECT_EQ(shown(second, u"lblModifyM"_s), u"6"_s);
    EXPECT_EQ(shown(second, u"lblCloseM"_s), u"5"_s);
    EXPECT_EQ(shown(second, u"lblFANewDate"_s), u"2009-06-20"_s);
    EXPECT_EQ(shown(second, u"lblFANewPeriod"_s), u"7"_s);
    EXPECT_EQ(state.accountId, "002");
    EXPECT_EQ(state.fiscalYear, "2009");
    EXPECT_EQ(state.accountDatabase, "QMDATA_002_2009");
    EXPECT_EQ(state.startMonth, 1);
    EXPECT_EQ(state.closedMonth, 0) << "no month chosen for the new account set";
    // The unqualified GL_mend resolves against the connection's default database, so 5 here shows
    // that the default is now 002's database.
    EXPECT_EQ(connection.query("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)").value(0, 0),
              DbValue("5"))
        << "002's database is the default";

    // CHECK on the newly loaded set shows the one repair message and marks the window as needing
    // repair.
    pressToolbarKey(second, u"CHECK"_s);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "最新会计期间可能与最新可修改月份、最新会计日期所属月份不同，请修复！"});
    EXPECT_TRUE(second.needsRepair());
}

INSTANTIATE_TEST_SUITE_P(Ways, SurveyFromTheMainWindowTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "DoubleClick" : "OpenButton"; });

// Closing without a choice leaves 001, year 2009, and its default database as they were, with the
// latest flagged period still 4.
TEST_F(SurveyFromTheMainWindowTest, ClosingTheSurveyLeavesTheMainWindowAsItWas)
{
    QPointer<MainWindow> main = &openMainWindow();
    const auto answer = answerNextModal<SurveyWindow>([](SurveyWindow& window) {
        waitUntilFinished(window);
        button(window, u"cmdClose"_s).click();
    });
    pressToolbarKey(*main, u"ALL"_s);
    processDeletions();

    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(state.accountDatabase, "QMDATA_001_2009");
    EXPECT_EQ(connection.query("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)").value(0, 0),
              DbValue("4"));
}

TEST_F(SurveyFromTheMainWindowTest, AFailedLoadKeepsTheMainWindowOnItsOwnAccountSetAndYear)
{
    QPointer<MainWindow> main = &openMainWindow();
    state.closedMonth = 5;
    // Only the main window's own read names the table without its database.
    standin.failWhen("FROM GL_mend", {229, 1, 14, "The SELECT permission was denied."});
    const auto answer = answerNextModal<SurveyWindow>([](SurveyWindow& window) {
        waitUntilFinished(window);
        select(window, rowOf(window, u"[002]"_s, u"2009"_s));
        button(window, u"cmdOpen"_s).click();
    });
    pressToolbarKey(*main, u"ALL"_s);
    processDeletions();

    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"[FreeTDS][SQL Server]The SELECT permission was denied."});
    ASSERT_FALSE(main.isNull());
    EXPECT_EQ(visibleWindows<MainWindow>(), QList<MainWindow*>{main.data()});
    EXPECT_EQ(state.accountId, "001");
    EXPECT_EQ(state.fiscalYear, "2009");
    EXPECT_EQ(state.accountDatabase, "QMDATA_001_2009");
    EXPECT_EQ(state.closedMonth, 5);
    // Faults are cleared first so the query below is not refused in turn.
    standin.clearFaults();
    EXPECT_EQ(connection.query("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)").value(0, 0),
              DbValue("4"))
        << "001's 2009 database is the default again";
}

}  // namespace
}  // namespace famenu::testing
