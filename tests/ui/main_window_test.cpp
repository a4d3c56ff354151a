// The main window without a server: its layout, its toolbar keys, the check on values
// written into its boxes, and what its repair button hands to the repair.
#include "period/ui/main_window.h"

#include "period/check_period_state.h"
#include "shared/ui/qt_compat.h"
#include "window_test.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

const QStringList kValueBoxes{u"txtdStartDate"_s, u"lblFANewDate"_s, u"lblCloseM"_s,
                              u"lblModifyM"_s,    u"lblFPPeriod"_s,  u"lblFANewPeriod"_s};

// One run of the repair as the window asked for it.
struct RepairRun {
    QWidget* owner;
    PeriodState shown;
};

class MainWindowTest : public WindowTest {
protected:
    MainWindow& openWindow()
    {
        window_ = new MainWindow(connection, state, messages, dates,
                                 [this](QWidget& owner, const PeriodState& shown) {
                                     repairs.push_back({&owner, shown});
                                     recordHeld = true;
                                     if (!repairFailure.empty())
                                         throw std::runtime_error(repairFailure);
                                 },
                                 {[this] { return recordHeld; },
                                  [this] {
                                      ++undos;
                                      recordHeld = !undoEndsTheRecord;
                                  }});
        window_->show();
        return *window_;
    }

    // The boxes are the store of the period values: what they show is what is checked.
    void showValues(const QString& accountingDate, const QString& modifiable, const QString& closed,
                    const QString& period)
    {
        box(u"txtdStartDate"_s).setText(u"2008-01-01"_s);
        box(u"lblFANewDate"_s).setText(accountingDate);
        box(u"lblModifyM"_s).setText(modifiable);
        box(u"lblCloseM"_s).setText(closed);
        box(u"lblFANewPeriod"_s).setText(period);
        box(u"lblFPPeriod"_s).setText(closed);
    }

    QLineEdit& box(const QString& name) { return *window_->findChild<QLineEdit*>(name); }
    QPushButton& button(const QString& name) { return *window_->findChild<QPushButton*>(name); }

    QPointer<MainWindow> window_;
    std::vector<RepairRun> repairs;
    std::string repairFailure;  // the repair throws this when not empty
    bool recordHeld = false;    // what the window is told about a record for its set and year
    bool undoEndsTheRecord = true;
    int undos = 0;
};

TEST_F(MainWindowTest, ShowsSixLockedEmptyBoxesWithTheirLabelsAndThreeButtons)
{
    MainWindow& window = openWindow();

    EXPECT_EQ(window.windowTitle(), u"固定资产菜单恢复工具"_s);
    for (const QString& name : kValueBoxes) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(box(name).isReadOnly());
        EXPECT_TRUE(box(name).text().isEmpty());
    }
    const std::pair<QString, QString> labels[] = {
        {u"Label2"_s, u"重要提示：使用前务必做好数据备份！"_s},
        {u"Label4"_s, u"开始使用日期："_s},
        {u"Label5"_s, u"最新会计日期："_s},
        {u"Label1"_s, u"最新已结账月份："_s},
        {u"Label3"_s, u"最新可修改月份："_s},
        {u"Label7"_s, u"最后分配折旧期间："_s},
        {u"Label6"_s, u"最新会计期间："_s},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(window.findChild<QLabel*>(name)->text(), text) << name.toStdString();
    EXPECT_EQ(button(u"cmdCheck"_s).text(), u"检测"_s);
    EXPECT_EQ(button(u"cmdRepair"_s).text(), u"修复"_s);
    EXPECT_EQ(button(u"cmdExit"_s).text(), u"退出"_s);
    // Twips at 96 dpi: 15 to the pixel.
    ASSERT_EQ(window.logicalDpiX(), 96);
    EXPECT_EQ(window.size(), QSize(479, 321));
    EXPECT_EQ(box(u"lblCloseM"_s).geometry(), QRect(154, 159, 85, 21));
    EXPECT_EQ(button(u"cmdRepair"_s).geometry(), QRect(334, 286, 61, 25));
    // System colour 9, the caption text's: white here and on Wine's default scheme.
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(MainWindowTest, ToolbarHoldsTheFourKeyedButtonsInOrderThenTheSurveyAcrossTheTop)
{
    MainWindow& window = openWindow();
    const auto* toolbar = window.findChild<QToolBar*>(u"Toolbar1"_s);
    QStringList keys;
    QStringList captions;
    for (const QAction* action : toolbar->actions()) {
        keys << action->objectName();
        captions << action->text();
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }

    EXPECT_EQ(keys, (QStringList{u"LOGIN"_s, u"CHECK"_s, u"REP"_s, u"EXIT"_s, u"ALL"_s, u"UNDO"_s}));
    EXPECT_EQ(captions,
              (QStringList{u"登陆"_s, u"检测"_s, u"修复"_s, u"退出"_s, u"全部检测"_s, u"撤销修复"_s}));
    ASSERT_EQ(window.logicalDpiY(), 96);
    EXPECT_EQ(toolbar->geometry(), QRect(0, 0, window.width(), 38)) << "570 twips high";
}

class UnknownToolbarKeyTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownToolbarKeyTest, DoesNothing)
{
    openWindow();
    showValues(u"2008-04-30"_s, u"4"_s, u"3"_s, u"4"_s);
    QSignalSpy logIn(window_.data(), &MainWindow::logInAgainRequested);
    QSignalSpy exit(window_.data(), &MainWindow::exitRequested);
    QSignalSpy survey(window_.data(), &MainWindow::surveyRequested);

    window_->onToolbarKey(QString::fromUtf8(GetParam()));
    processDeletions();

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(repairs.empty());
    EXPECT_EQ(logIn.count() + exit.count() + survey.count(), 0);
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, UnknownToolbarKeyTest,
                         ::testing::Values("login", "Check", "rep", "exit", "", "REPAIR", " EXIT", "CHECK ",
                                           "all", "All", "ALL "));

TEST_F(MainWindowTest, ExitButtonAndExitKeyAskToExitWithoutAWord)
{
    openWindow();
    QSignalSpy exit(window_.data(), &MainWindow::exitRequested);

    button(u"cmdExit"_s).click();
    window_->onToolbarKey(u"EXIT"_s);

    EXPECT_EQ(exit.count(), 2);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MainWindowTest, SurveyButtonAsksForTheSurveyWithoutAWord)
{
    openWindow();
    QSignalSpy survey(window_.data(), &MainWindow::surveyRequested);
    auto* toolbar = window_->findChild<QToolBar*>(u"Toolbar1"_s);
    auto* surveyButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->actions().at(4)));

    surveyButton->click();

    EXPECT_EQ(survey.count(), 1);
    EXPECT_TRUE(messages.shown().empty());
}

// "UNDO" follows the record the program holds for the window's set and year: enabled after a
// repair in this window or at load when one is held, and disabled once an undo ended it.
TEST_F(MainWindowTest, UndoKeyIsEnabledOnlyWhileARecordIsHeldAndRunsTheUndo)
{
    MainWindow& window = openWindow();
    auto* toolbar = window.findChild<QToolBar*>(u"Toolbar1"_s);
    QAction* undo = toolbar->findChild<QAction*>(u"UNDO"_s);
    auto* undoButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(undo));
    EXPECT_FALSE(undo->isEnabled());
    window.onToolbarKey(u"UNDO"_s);
    EXPECT_EQ(undos, 0) << "a disabled key does nothing";

    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdRepair"_s).click();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_TRUE(undo->isEnabled());

    undoEndsTheRecord = false;  // a refused or failed undo keeps the record
    undoButton->click();
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(undo->isEnabled());
    undoEndsTheRecord = true;
    undoButton->click();
    EXPECT_EQ(undos, 2);
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainWindowTest, LoginKeyAsksToLogInAgain)
{
    openWindow();
    QSignalSpy logIn(window_.data(), &MainWindow::logInAgainRequested);
    auto* toolbar = window_->findChild<QToolBar*>(u"Toolbar1"_s);
    auto* loginButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->actions().at(0)));

    loginButton->click();

    EXPECT_EQ(logIn.count(), 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MainWindowTest, CheckButtonAndCheckKeyReportAndKeepTheOutcome)
{
    openWindow();
    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdCheck"_s).click();
    EXPECT_TRUE(window_->needsRepair());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{std::string(findingMessage(Finding::MonthMismatch))});

    messages.clear();
    showValues(u"2008-04-30"_s, u"4"_s, u"3"_s, u"4"_s);
    window_->onToolbarKey(u"CHECK"_s);
    EXPECT_FALSE(window_->needsRepair());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kNoFindingMessage)});
}

// As on Windows: Enter presses the button that has the focus.
TEST_F(MainWindowTest, EnterPressesTheFocusedButton)
{
    for (const KeyPress& enter : kEnterKeys) {
        SCOPED_TRACE(enter.key);
        openWindow();
        QSignalSpy exit(window_.data(), &MainWindow::exitRequested);
        showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
        messages.clear();

        pressOnFocused(button(u"cmdCheck"_s), enter);
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{std::string(findingMessage(Finding::MonthMismatch))});
        pressOnFocused(button(u"cmdRepair"_s), enter);
        EXPECT_EQ(repairs.size(), 1u);
        pressOnFocused(button(u"cmdExit"_s), enter);
        EXPECT_EQ(exit.count(), 1);

        repairs.clear();
        delete window_.data();
    }
}

TEST_F(MainWindowTest, CheckOfUnreadableValuesShowsWhyAndNeedsNoRepair)
{
    openWindow();
    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdCheck"_s).click();
    ASSERT_TRUE(window_->needsRepair());
    messages.clear();
    showValues(u"2008-05-31"_s, u"四"_s, u"3"_s, u"4"_s);

    button(u"cmdCheck"_s).click();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_NE(messages.shown()[0].text.find("最新可修改月份"), std::string::npos);
    EXPECT_FALSE(window_->needsRepair());
}

// Months that drifted out of the year are compared as 16-bit numbers: 13 and -1 are
// findings, while 32768 does not convert and is the failure the user is shown instead.
TEST_F(MainWindowTest, DriftedMonthsAreFindingsAndOnlyValuesBeyondSixteenBitsFailToConvert)
{
    struct Drifted {
        QString accountingDate, modifiable, closed, period;
        Finding finding;
    };
    openWindow();
    for (const Drifted& drifted :
         {Drifted{u"2008-12-31"_s, u"13"_s, u"12"_s, u"13"_s, Finding::MonthMismatch},
          Drifted{u"2008-01-31"_s, u"1"_s, u"-1"_s, u"1"_s, Finding::ClosedMonthGap}}) {
        messages.clear();
        showValues(drifted.accountingDate, drifted.modifiable, drifted.closed, drifted.period);
        button(u"cmdCheck"_s).click();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(findingMessage(drifted.finding))});
        EXPECT_TRUE(window_->needsRepair());
    }

    messages.clear();
    showValues(u"2008-04-30"_s, u"32768"_s, u"3"_s, u"4"_s);
    button(u"cmdCheck"_s).click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_NE(messages.shown()[0].text.find("“32768”"), std::string::npos) << messages.shown()[0].text;
    EXPECT_FALSE(window_->needsRepair());
}

TEST_F(MainWindowTest, RepairButtonAndRepairKeyCheckFirstThenRunTheRepairOnTheValuesShown)
{
    openWindow();
    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdRepair"_s).click();
    showValues(u"2008-07-31"_s, u"6"_s, u"5"_s, u"6"_s);
    window_->onToolbarKey(u"REP"_s);

    const std::string mismatch(findingMessage(Finding::MonthMismatch));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{mismatch, mismatch}));
    ASSERT_EQ(repairs.size(), 2u);
    EXPECT_EQ(repairs[0].owner, window_.data());
    EXPECT_EQ(repairs[0].shown.latestAccountingDate, "2008-05-31");
    EXPECT_EQ(repairs[0].shown.latestClosedMonth, "3");
    EXPECT_EQ(repairs[1].shown.latestModifiableMonth, "6");
    EXPECT_EQ(repairs[1].shown.startDate, "2008-01-01");
    EXPECT_TRUE(window_->needsRepair()) << "the repair sets the window's own field";
}

// The repair goes on only from a check that found something, and the check's outcome is the
// window's to keep.
TEST_F(MainWindowTest, RepairOfValuesThatNeedNoneOrCannotBeReadStopsAfterTheCheck)
{
    openWindow();
    showValues(u"2008-04-30"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdRepair"_s).click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kNoFindingMessage)});
    EXPECT_FALSE(window_->needsRepair());

    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    button(u"cmdCheck"_s).click();
    ASSERT_TRUE(window_->needsRepair());
    messages.clear();
    showValues(u"2008-05-31"_s, u"四"_s, u"3"_s, u"4"_s);
    button(u"cmdRepair"_s).click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
    EXPECT_FALSE(window_->needsRepair());

    EXPECT_TRUE(repairs.empty());
}

TEST_F(MainWindowTest, FailedRepairIsShownWithTheExclamationIconAndKeepsTheCheckOutcome)
{
    openWindow();
    showValues(u"2008-05-31"_s, u"4"_s, u"3"_s, u"4"_s);
    repairFailure = "服务器没有响应。";

    button(u"cmdRepair"_s).click();

    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, findingMessage(Finding::MonthMismatch));
    EXPECT_EQ(messages.shown()[1].text, repairFailure);
    EXPECT_EQ(messages.shown()[1].style, MessageStyle::ExclamationOk);
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->needsRepair()) << "the check found something, whatever the repair did after";
}

}  // namespace
}  // namespace famenu::testing
