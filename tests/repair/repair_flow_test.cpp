// The repair flow's decisions after a check that found something, up to the backup window;
// nothing here reaches a server. The check that comes first is the main window's
// (main_window_test).
#include "repair/repair_fa.h"
#include "support/scripted_messages.h"
#include "support/scripted_repair_windows.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::ScriptedMessages;
using testing::ScriptedRepairWindows;

PeriodState needingRepair()
{
    PeriodState state;
    state.startDate = "2008-01-01";
    state.latestAccountingDate = "2008-03-15";
    state.latestModifiableMonth = "4";
    state.latestAccountingPeriod = "4";
    state.latestClosedMonth = "2";
    state.lastDepreciationPeriod = "2";
    return state;
}

struct Flow {
    AppState state;
    ScriptedRepairWindows windows;
    ScriptedMessages messages;
    DbConnection closedConnection;

    Flow()
    {
        state.accountId = "001";
        state.fiscalYear = "2008";
        state.startMonth = 1;
        state.closedMonth = 0;
        windows.backupConfirmed = false;  // every repair here stops at the backup window
    }
    RepairFlowEnd run(const PeriodState& shown)
    {
        return runRepairFlow(shown, windows, {state, closedConnection, userRegionalDates(), messages});
    }
};

TEST(RepairFlow, MonthWindowClosedWithoutAMonthStopsBeforeTheQuestion)
{
    Flow flow;
    EXPECT_EQ(flow.run(needingRepair()), RepairFlowEnd::NoMonthChosen);
    EXPECT_EQ(flow.windows.monthWindowShown, 1);
    // It starts from the closed month shown and offers the months from the start month.
    EXPECT_EQ(flow.windows.monthWindowStartedFrom, "2");
    EXPECT_EQ(flow.windows.monthWindowStartMonth, 1);
    EXPECT_TRUE(flow.messages.shown().empty());
    EXPECT_EQ(flow.windows.backupWindowShown, 0);
    EXPECT_EQ(flow.state.closedMonth, 0);
}

TEST(RepairFlow, AsksWithTheStatementsThenStopsOnNo)
{
    Flow flow;
    flow.windows.month = 3;
    flow.messages.answer({MessageAnswer::No});
    EXPECT_EQ(flow.run(needingRepair()), RepairFlowEnd::RepairDeclined);
    ASSERT_EQ(flow.messages.shown().size(), 1u);
    const Message& question = flow.messages.shown().back();
    EXPECT_EQ(question.text, "您确定要进行固定资产菜单修复吗？");
    EXPECT_EQ(question.style, MessageStyle::YesNo);
    EXPECT_EQ(question.title, "固定资产菜单修复工具");
    EXPECT_NE(question.details.find("update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and "
                                    "iyear=2008and csub_id='FA'\n"),
              std::string::npos);
    // The date goes out in the user's short form ("2008-4-15" on Linux, e.g. "4/15/2008" on Windows).
    EXPECT_NE(question.details.find("set cValue='" + userRegionalDates().formatShort({2008, 4, 15}) + "'"),
              std::string::npos);
    // Statement 8 depends on the month table, which is not read before the answer: its
    // condition is listed in words.
    EXPECT_NE(question.details.find("仅当 fa_VtsObject 中的最大月份小于 3 时，还执行：\n"
                                    "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models "
                                    "where sid<>0 \n"),
              std::string::npos)
        << question.details;
    EXPECT_EQ(flow.windows.backupWindowShown, 0);
    EXPECT_EQ(flow.state.closedMonth, 3);  // a refusal resets nothing
}

TEST(RepairFlow, ChosenMonthSkipsTheMonthWindowNextTime)
{
    Flow flow;
    flow.windows.month = 3;
    // Yes, then the backup window declines.
    EXPECT_EQ(flow.run(needingRepair()), RepairFlowEnd::RepairRan);
    EXPECT_EQ(flow.windows.backupWindowShown, 1);
    EXPECT_EQ(flow.messages.shown().size(), 1u);  // no message after a declined backup

    flow.run(needingRepair());
    EXPECT_EQ(flow.windows.monthWindowShown, 1);
    EXPECT_EQ(flow.windows.backupWindowShown, 2);
}

// The month is kept as soon as it is chosen: a repair that fails after the month window
// does not ask for it again.
TEST(RepairFlow, ChosenMonthIsKeptWhenTheRestOfTheRepairFails)
{
    Flow flow;
    flow.windows.month = 3;
    PeriodState unreadableDate = needingRepair();
    unreadableDate.latestAccountingDate = "三月";
    EXPECT_ANY_THROW(flow.run(unreadableDate));
    EXPECT_EQ(flow.state.closedMonth, 3);
    EXPECT_TRUE(flow.messages.shown().empty()) << "refused before the repair question";
    EXPECT_EQ(flow.windows.backupWindowShown, 0);

    flow.messages.answer({MessageAnswer::No});
    flow.run(needingRepair());
    EXPECT_EQ(flow.windows.monthWindowShown, 1);
}

}  // namespace
}  // namespace famenu
