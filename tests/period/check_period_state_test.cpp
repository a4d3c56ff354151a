// The consistency check: findings, their order, and values that cannot be read.
#include "period/check_period_state.h"

#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

PeriodState stateOf(const char* m, const char* d, const char* p, const char* c)
{
    PeriodState state;
    state.startDate = "2008-01-01";
    state.latestModifiableMonth = m;
    state.latestAccountingDate = d;
    state.latestAccountingPeriod = p;
    state.latestClosedMonth = c;
    state.lastDepreciationPeriod = "not looked at";
    return state;
}

struct CheckCase {
    const char* name;
    const char* modifiable;
    const char* accountingDate;
    const char* period;
    const char* closed;
    std::vector<Finding> findings;
};

class CheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCases, FindsExactlyTheseInOrder)
{
    const CheckCase& c = GetParam();
    const auto state = stateOf(c.modifiable, c.accountingDate, c.period, c.closed);
    EXPECT_EQ(CheckPeriodState(state, userRegionalDates()), c.findings);
}

using enum Finding;
INSTANTIATE_TEST_SUITE_P(
    Table, CheckCases,
    ::testing::Values(
        CheckCase{"consistent", "4", "2008-04-30", "4", "3", {}},
        CheckCase{"month_only", "4", "2008-05-30", "4", "3", {MonthMismatch}},
        CheckCase{"month_then_gap", "4", "2008-05-30", "9", "1", {MonthMismatch, ClosedMonthGap}},
        CheckCase{"period_only", "4", "2008-04-30", "5", "3", {PeriodMismatch}},
        CheckCase{"period_then_gap", "4", "2008-04-30", "5", "2", {PeriodMismatch, ClosedMonthGap}},
        CheckCase{"january_after_nothing_closed", "1", "2008-1-15", "1", "0", {}},
        CheckCase{"gap_zero", "3", "2008/3/1", "3", "3", {ClosedMonthGap}},
        CheckCase{"gap_two", "5", "2008.5.1", "5", "3", {ClosedMonthGap}},
        CheckCase{"gap_negative", "3", "2008-03-01 00:00:00.000", "3", "4", {ClosedMonthGap}},
        CheckCase{"blanks_around_numbers", " 4 ", "2008-04-30", "4 ", " 3", {}},
        // Months that drifted out of the year are what the check exists to report.
        CheckCase{"modifiable_month_13", "13", "2008-12-31", "12", "12", {MonthMismatch}},
        CheckCase{"period_13", "12", "2008-12-31", "13", "11", {PeriodMismatch}},
        CheckCase{"closed_month_minus_1", "1", "2008-01-31", "1", "-1", {ClosedMonthGap}},
        CheckCase{"all_drifted_by_one", "13", "2008-12-31", "13", "12", {MonthMismatch}},
        CheckCase{"sixteen_bit_extremes", "32767", "2008-04-30", "+32767", "32766", {MonthMismatch}}),
    [](const auto& row) { return row.param.name; });

TEST(ConsistencyCheck, UnreadableValuesStopTheCheckWithoutAFinding)
{
    const PeriodState unreadable[] = {
        stateOf("", "2008-04-30", "4", "3"),            // empty boxes after skipped reads
        stateOf("abc", "2008-04-30", "4", "3"),         // not a number
        stateOf("4", "2008-04-30", "4", "40000"),       // outside 16 bits
        stateOf("4", "2008-04-31", "4", "3"),           // no such day
        stateOf("4", "not a date", "4", "3"),           //
        stateOf("4", "2008-04-30", "4.5", "3"),         // not a whole number
        stateOf("32767", "2008-04-30", "4", "-32768"),  // M - C outside 16 bits
        stateOf("-32768", "2008-04-30", "4", "1"),      //
        stateOf("32768", "2008-04-30", "4", "3"),       // one beyond 16 bits
        stateOf("4", "2008-04-30", "-32769", "3"),      //
        stateOf("65540", "2008-04-30", "4", "3"),       // would narrow to 4
    };
    for (const PeriodState& state : unreadable) {
        SCOPED_TRACE(state.latestModifiableMonth + " " + state.latestAccountingDate + " " +
                     state.latestAccountingPeriod + " " + state.latestClosedMonth);
        testing::ScriptedMessages messages;
        EXPECT_THROW(runConsistencyCheck(state, userRegionalDates(), messages), PeriodValueError);
        EXPECT_TRUE(messages.shown().empty());
    }
}

TEST(ConsistencyCheck, ShowsOneMessagePerFindingOrTheAllClear)
{
    testing::ScriptedMessages messages;
    EXPECT_TRUE(runConsistencyCheck(stateOf("4", "2008-05-30", "9", "1"), userRegionalDates(), messages));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"最新可修改月份与最新会计日期所属月份不同，请修复！",
                                        "最新可修改月份-最新已结账月份<>1，请修复！"}));
    for (const Message& m : messages.shown()) {
        EXPECT_EQ(m.style, MessageStyle::OkOnly);
        EXPECT_EQ(m.title, "固定资产菜单修复工具");
    }

    messages.clear();
    EXPECT_FALSE(runConsistencyCheck(stateOf("4", "2008-04-30", "4", "3"), userRegionalDates(), messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"该账套固定资产日期信息没有错误，不用修复！"});

    messages.clear();
    EXPECT_TRUE(runConsistencyCheck(stateOf("4", "2008-04-30", "5", "3"), userRegionalDates(), messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "最新会计期间可能与最新可修改月份、最新会计日期所属月份不同，请修复！"});
}

}  // namespace
}  // namespace famenu
