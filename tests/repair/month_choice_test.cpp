// The month window's entries and the state machine of its two buttons.
#include "repair/month_choice.h"

#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::ScriptedMessages;

TEST(MonthEntries, FromTheStartMonthToDecember)
{
    EXPECT_EQ(monthEntries(3),
              (std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(monthEntries(12), std::vector<std::string>{"12"});
    EXPECT_TRUE(monthEntries(13).empty());
}

TEST(MonthEntries, SelectsTheShownClosedMonthOnlyWhenItIsAnEntry)
{
    const auto entries = monthEntries(3);
    EXPECT_EQ(initialMonthSelection(entries, "5"), 2u);
    EXPECT_EQ(initialMonthSelection(entries, "2"), std::nullopt);   // below the start month
    EXPECT_EQ(initialMonthSelection(entries, "05"), std::nullopt);  // not the same text
    EXPECT_EQ(initialMonthSelection(entries, ""), std::nullopt);
}

// One user action in the month window.
struct Step {
    enum Kind { Set, Close } kind;
    const char* month = "";
    MessageAnswer answer = MessageAnswer::Yes;
};

// How the window stands after the last step: still open, or closed with its answer.
enum class Ends { Open, GoesOn, Cancelled };

struct MachineCase {
    const char* name;
    std::vector<Step> steps;
    // The month handed on when the window goes on; while it stays open, the month it holds,
    // which a close would hand on (0: none).
    std::int16_t closedMonth;
    Ends ends;
};

class MonthStateMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MonthStateMachine, EndsInThisState)
{
    MonthChoice choice;  // a fresh window holds no month
    ScriptedMessages messages;
    Ends ends = Ends::Open;
    std::optional<std::int16_t> handedOn;
    for (const Step& step : GetParam().steps) {
        ASSERT_EQ(ends, Ends::Open);
        if (step.kind == Step::Set) {
            messages.answer({step.answer});
            handedOn = choice.confirm(step.month, messages);
            if (handedOn)
                ends = Ends::GoesOn;
        } else {
            handedOn = choice.close();
            ends = handedOn ? Ends::GoesOn : Ends::Cancelled;
        }
    }
    EXPECT_EQ(ends, GetParam().ends);
    const std::optional<std::int16_t> month = ends == Ends::Open ? choice.close() : handedOn;
    EXPECT_EQ(month.value_or(0), GetParam().closedMonth);
}

using Y = MessageAnswer;
INSTANTIATE_TEST_SUITE_P(
    Table, MonthStateMachine,
    ::testing::Values(
        MachineCase{"yes", {{Step::Set, "5", Y::Yes}}, 5, Ends::GoesOn},
        MachineCase{"no_stays_open_with_month", {{Step::Set, "5", Y::No}}, 5, Ends::Open},
        MachineCase{"no_then_close_goes_on", {{Step::Set, "5", Y::No}, {Step::Close}}, 5, Ends::GoesOn},
        MachineCase{"twelve_refused", {{Step::Set, "12"}}, 0, Ends::Open},
        MachineCase{"twelve_then_close_cancels", {{Step::Set, "12"}, {Step::Close}}, 0, Ends::Cancelled},
        MachineCase{"no_then_twelve_then_close_cancels",
                    {{Step::Set, "5", Y::No}, {Step::Set, "12"}, {Step::Close}},
                    0,
                    Ends::Cancelled},
        MachineCase{"close_at_once_cancels", {{Step::Close}}, 0, Ends::Cancelled},
        MachineCase{
            "no_then_yes_other_month", {{Step::Set, "5", Y::No}, {Step::Set, "6", Y::Yes}}, 6, Ends::GoesOn},
        // A start month of 0 offers "0": choosing it with Yes still goes on, closing does not.
        MachineCase{"zero_yes_goes_on", {{Step::Set, "0", Y::Yes}}, 0, Ends::GoesOn},
        MachineCase{
            "zero_no_then_close_cancels", {{Step::Set, "0", Y::No}, {Step::Close}}, 0, Ends::Cancelled}),
    [](const auto& row) { return row.param.name; });

TEST(MonthQuestions, TextsButtonsAndTitles)
{
    MonthChoice choice;
    ScriptedMessages messages;
    messages.answer({MessageAnswer::No});
    choice.confirm("5", messages);
    choice.confirm("12", messages);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "您确定最新已结账月份是：5月吗？");
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::YesNo);
    EXPECT_EQ(messages.shown()[0].title, "结账月份选择");
    EXPECT_EQ(messages.shown()[1].text, "本年度12月份已结账，请进入下年度操作！");
    EXPECT_EQ(messages.shown()[1].style, MessageStyle::OkOnly);
    EXPECT_EQ(messages.shown()[1].title, "固定资产菜单修复工具");
}

}  // namespace
}  // namespace famenu
