// The month window: its list, its initial choice, the month its buttons set and the answer
// it hands back.
#include "repair/ui/set_month_window.h"

#include "modal_answer.h"
#include "repair/month_choice.h"
#include "repair/ui/modal_repair_windows.h"
#include "shared/ui/qt_compat.h"
#include "window_test.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <variant>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// Looks the month list up by object name on each call instead of keeping a pointer.
QComboBox& monthList(SetMonthWindow& window)
{
    return *window.findChild<QComboBox*>(u"cobMonth"_s);
}

// Keeps the month the window hands on when it closes to go on.
void recordMonthChosen(SetMonthWindow& window, std::optional<std::int16_t>& chosen)
{
    // The lambda holds chosen by reference, so the optional must outlive any emission of the
    // signal. Each test therefore declares it in the same scope as its window.
    QObject::connect(&window, &SetMonthWindow::monthChosen,
                     [&chosen](std::int16_t month) { chosen = month; });
}

// Collects the text of every entry in list order, so a comparison checks both which months are
// offered and their order.
QStringList entries(SetMonthWindow& window)
{
    QStringList texts;
    for (int i = 0; i < monthList(window).count(); ++i)
        texts << monthList(window).itemText(i);
    return texts;
}

// latestClosedMonth is text, just as the window receives it. selected is the current text expected
// once the window has been built.
struct ListCase {
    std::int32_t startMonth;
    std::string latestClosedMonth;
    QStringList entries;
    QString selected;  // empty: none
};

class MonthListTest : public WindowTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MonthListTest, OffersTheMonthsFromTheStartMonthAndSelectsTheClosedMonthShown)
{
    state.startMonth = GetParam().startMonth;
    // The window is built but never shown, because the constructor alone fills the list and sets
    // its choice.
    SetMonthWindow window(nullptr, GetParam().latestClosedMonth, state.startMonth, messages);

    EXPECT_EQ(entries(window), GetParam().entries);
    EXPECT_EQ(monthList(window).currentText(), GetParam().selected);
}

// With start 3 and closed month "5", the list runs from 3 to 12 and 5 is selected. With start 11,
// the list holds only 11 and 12; closed month 3 is not in it, so nothing is selected. Start 13
// leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthListTest,
    ::testing::Values(ListCase{3,
                               "5",
                               {u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s,
                                u"12"_s},
                               u"5"_s},
                      ListCase{12, "12", {u"12"_s}, u"12"_s},
                      ListCase{11, "3", {u"11"_s, u"12"_s}, {}},  // closed month below the start
                      ListCase{13, "5", {}, {}}));                // start month past the year

using MonthWindowTest = WindowTest;

// One step of the user in the month window.
struct Choose {
    QString month;
    MessageAnswer answer;  // to the question that follows (ignored for 12)
};
struct Close {};
struct Escape {};
using Step = std::variant<Choose, Close, Escape>;

// How the window stands after the last step: still open, or closed with its answer.
enum class Ends { Open, GoesOn, Cancelled };

struct FlowCase {
    const char* name;
    std::vector<Step> steps;
    // The month handed on when the window goes on; while it stays open, the month it holds,
    // which its close would hand on (0: none).
    std::int16_t closedMonth;
    Ends ends;
};

class MonthWindowStateTest : public WindowTest, public ::testing::WithParamInterface<FlowCase> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state.startMonth = 3;
        state.closedMonth = 0;  // as the main window's load leaves it
    }
};

TEST_P(MonthWindowStateTest, ButtonsDriveTheClosedMonthAndTheAnswer)
{
    // The window is created on the heap and watched by a QPointer, because a step can end with it
    // deleted. The loop checks the pointer before each step.
    QPointer<SetMonthWindow> window = new SetMonthWindow(nullptr, "4", state.startMonth, messages);
    // finished carries the dialog result code, which tells accepting (go on) apart from rejecting
    // (cancel).
    QSignalSpy finished(window.data(), &QDialog::finished);
    std::optional<std::int16_t> chosen;
    recordMonthChosen(*window, chosen);
    window->show();
    for (const Step& step : GetParam().steps) {
        ASSERT_FALSE(window.isNull());
        if (const auto* choose = std::get_if<Choose>(&step)) {
            monthList(*window).setCurrentText(choose->month);
            // The answer is queued before the click so that the question raised by cmdSet takes
            // it. For 12 no question comes, and the queued answer goes unused.
            messages.answer({choose->answer});
            window->findChild<QPushButton*>(u"cmdSet"_s)->click();
        } else if (std::holds_alternative<Close>(step)) {
            window->findChild<QPushButton*>(u"cmdClose"_s)->click();
        } else {
            QTest::keyClick(window.data(), Qt::Key_Escape);
        }
        // Deletions caused by a close are carried out before the next step, so isNull reflects
        // them.
        processDeletions();
    }

    Ends ends = Ends::Open;
    if (!finished.isEmpty())
        ends = finished.front().front().toInt() == QDialog::Accepted ? Ends::GoesOn : Ends::Cancelled;
    EXPECT_EQ(ends, GetParam().ends);
    EXPECT_EQ(!window.isNull() && window->isVisible(), ends == Ends::Open);
    EXPECT_EQ(chosen.has_value(), ends == Ends::GoesOn) << "a month is handed on only to go on";
    if (ends == Ends::Open) {
        // A window that is still open is closed here, so the month it holds is handed on and can
        // be compared with closedMonth below.
        window->findChild<QPushButton*>(u"cmdClose"_s)->click();
        processDeletions();
    }
    EXPECT_EQ(chosen.value_or(0), GetParam().closedMonth);
}

// Choose5No keeps 5 with the window still open, and a later Close accepts and hands 5 on. Choosing
// 12 clears the held month, so Choose5NoThen12ThenClose cancels with 0. Escape ends the same way
// Close does.
INSTANTIATE_TEST_SUITE_P(
    Steps, MonthWindowStateTest,
    ::testing::Values(
        FlowCase{"Choose5Yes", {Choose{u"5"_s, MessageAnswer::Yes}}, 5, Ends::GoesOn},
        FlowCase{"Choose5No", {Choose{u"5"_s, MessageAnswer::No}}, 5, Ends::Open},
        FlowCase{"Choose5NoThenClose", {Choose{u"5"_s, MessageAnswer::No}, Close{}}, 5, Ends::GoesOn},
        FlowCase{"Choose12", {Choose{u"12"_s, MessageAnswer::Yes}}, 0, Ends::Open},
        FlowCase{"Choose5NoThen12ThenClose",
                 {Choose{u"5"_s, MessageAnswer::No}, Choose{u"12"_s, MessageAnswer::Yes}, Close{}},
                 0,
                 Ends::Cancelled},
        FlowCase{"CloseAtOnce", {Close{}}, 0, Ends::Cancelled},
        FlowCase{"EscapeAtOnce", {Escape{}}, 0, Ends::Cancelled},
        FlowCase{"Choose5NoThenEscape", {Choose{u"5"_s, MessageAnswer::No}, Escape{}}, 5, Ends::GoesOn}),
    [](const ::testing::TestParamInfo<FlowCase>& row) { return std::string(row.param.name); });

TEST_F(MonthWindowTest, MonthWindowAsksAboutTheChosenMonthAndRefuses12)
{
    state.startMonth = 3;
    SetMonthWindow window(nullptr, "4", state.startMonth, messages);
    window.show();

    monthList(window).setCurrentText(u"12"_s);
    // The first click, on 12, shows only the OK message; the second click, on 5, shows the yes/no
    // question naming the month.
    window.findChild<QPushButton*>(u"cmdSet"_s)->click();
    monthList(window).setCurrentText(u"5"_s);
    messages.answer({MessageAnswer::No});
    window.findChild<QPushButton*>(u"cmdSet"_s)->click();

    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, kMonth12ClosedMessage);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly);
    EXPECT_EQ(messages.shown()[1].text, "您确定最新已结账月份是：5月吗？");
    EXPECT_EQ(messages.shown()[1].style, MessageStyle::YesNo);
    EXPECT_EQ(messages.shown()[1].title, kMonthQuestionTitle);
}

// The window has no default button: Enter on the list must not raise the month question.
TEST_F(MonthWindowTest, EnterOnTheMonthListAsksNothing)
{
    state.startMonth = 3;
    SetMonthWindow window(nullptr, "4", state.startMonth, messages);
    std::optional<std::int16_t> chosen;
    recordMonthChosen(window, chosen);
    showActive(window);
    monthList(window).setCurrentText(u"5"_s);
    monthList(window).setFocus();

    // Sends both the main Return key and the keypad Enter to the list.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&monthList(window), key);

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(chosen);
}

// As on Windows: Enter presses the button that has the focus.
TEST_F(MonthWindowTest, EnterPressesTheFocusedButton)
{
    state.startMonth = 3;
    // Each Enter key is tried on a fresh window. messages.clear() keeps the previous round's texts
    // out of the check, and SCOPED_TRACE tags any failure with the key.
    for (const KeyPress& enter : kEnterKeys) {
        SCOPED_TRACE(enter.key);
        messages.clear();
        QPointer<SetMonthWindow> window = new SetMonthWindow(nullptr, "4", state.startMonth, messages);
        QSignalSpy finished(window.data(), &QDialog::finished);
        std::optional<std::int16_t> chosen;
        recordMonthChosen(*window, chosen);
        showActive(*window);
        monthList(*window).setCurrentText(u"5"_s);
        messages.answer({MessageAnswer::No});

        // Enter on cmdSet raises the question. Answering No keeps the window open with 5 held, so
        // no finished signal has come yet.
        pressOnFocused(*window->findChild<QPushButton*>(u"cmdSet"_s), enter);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"您确定最新已结账月份是：5月吗？"});
        EXPECT_TRUE(finished.isEmpty());

        // Enter on cmdClose then accepts the window and hands on the 5 it holds.
        pressOnFocused(*window->findChild<QPushButton*>(u"cmdClose"_s), enter);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.front().front().toInt(), QDialog::Accepted);
        EXPECT_EQ(chosen, std::optional<std::int16_t>(5)) << "closing keeps month 5";
        // Pending deletions are run before the next round creates its window.
        processDeletions();
    }
}

TEST_F(MonthWindowTest, MonthWindowOkWithoutAChosenMonthDoesNothing)
{
    state.startMonth = 3;
    // Closed month "1" lies below start month 3, so no entry is selected and cmdSet has no month
    // to ask about.
    SetMonthWindow window(nullptr, "1", state.startMonth, messages);
    std::optional<std::int16_t> chosen;
    recordMonthChosen(window, chosen);
    window.show();

    window.findChild<QPushButton*>(u"cmdSet"_s)->click();

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(chosen);
}

TEST_F(MonthWindowTest, RepairFlowShowsTheMonthWindowModallyUntilItIsClosed)
{
    // One windows object serves both calls below; each call shows a new month window.
    ModalRepairWindows windows(nullptr, {state, connection, dates, messages});
    {
        const auto answer = answerNextModal<SetMonthWindow>([](SetMonthWindow& window) {
            EXPECT_EQ(window.windowTitle(), u"设置已结账月份"_s);
            EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_EQ(monthList(window).currentText(), u"4"_s);
            EXPECT_EQ(monthList(window).itemText(0), u"3"_s);
            window.findChild<QPushButton*>(u"cmdClose"_s)->click();
        });
        // An empty optional comes back when the window closes without a month.
        EXPECT_FALSE(windows.chooseClosedMonth("4", 3)) << "closed without a month: the repair stops";
        processDeletions();
        EXPECT_TRUE(visibleWindows<SetMonthWindow>().isEmpty());
    }

    // A fresh window the next time; the month confirmed comes back.
    const auto answer = answerNextModal<SetMonthWindow>([&](SetMonthWindow& window) {
        monthList(window).setCurrentText(u"5"_s);
        messages.answer({MessageAnswer::Yes});
        window.findChild<QPushButton*>(u"cmdSet"_s)->click();
    });
    // Answering Yes to the question accepts the window at once, and the chosen 5 comes back.
    EXPECT_EQ(windows.chooseClosedMonth("4", 3), std::optional<std::int16_t>(5));
    processDeletions();
    EXPECT_TRUE(visibleWindows<SetMonthWindow>().isEmpty());
}

}  // namespace
}  // namespace famenu::testing
