// The repair flow's decisions up to the backup window; nothing here reaches a server.
#include "repair/repair_flow.h"

#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::ScriptedMessages;

class FakeMonthWindow : public MonthWindow {
public:
    std::optional<std::int16_t> chooseClosedMonth() override
    {
        ++shown;
        if (chosen == 0)
            return std::nullopt;
        return chosen;
    }
    std::int16_t chosen = 0;
    int shown = 0;
};

class FakeBackup : public BackupConfirmation {
public:
    bool confirmBackup() override
    {
        ++shown;
        return false;  // every repair here stops at the backup window
    }
    int shown = 0;
};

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
    FakeMonthWindow monthWindow;
    FakeBackup backup;
    ScriptedMessages messages;
    DbConnection closedConnection;
    bool needsRepair = false;

    Flow()
    {
        state.accountId = "001";
        state.fiscalYear = "2008";
        state.closedMonth = 0;
    }
    // Keeps what the flow decided as the main window and its repair do.
    void run(const PeriodState& shown)
    {
        const RepairFlowOutcome outcome = runRepairFlow(shown, state, {monthWindow, backup}, closedConnection,
                                                        userRegionalDates(), messages);
        needsRepair = outcome.needsRepair;
        state.closedMonth = outcome.closedMonth;
    }
};

TEST(RepairFlow, NothingToRepairShowsOnlyTheCheck)
{
    Flow flow;
    PeriodState consistent = needingRepair();
    consistent.latestModifiableMonth = "3";
    consistent.latestAccountingPeriod = "3";
    flow.run(consistent);
    EXPECT_EQ(flow.messages.texts(), std::vector<std::string>{"该账套固定资产日期信息没有错误，不用修复！"});
    EXPECT_EQ(flow.monthWindow.shown, 0);
    EXPECT_FALSE(flow.needsRepair);
}

TEST(RepairFlow, MonthWindowClosedWithoutAMonthStopsBeforeTheQuestion)
{
    Flow flow;
    flow.run(needingRepair());
    EXPECT_EQ(flow.monthWindow.shown, 1);
    EXPECT_EQ(flow.messages.shown().size(), 2u);  // the two findings only
    EXPECT_EQ(flow.backup.shown, 0);
    EXPECT_TRUE(flow.needsRepair);
}

TEST(RepairFlow, AsksWithTheStatementsThenStopsOnNo)
{
    Flow flow;
    flow.monthWindow.chosen = 3;
    flow.messages.answer({MessageAnswer::No});
    flow.run(needingRepair());
    ASSERT_EQ(flow.messages.shown().size(), 3u);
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
    // Without an open connection no month table is read, so no top-up is listed (the repair
    // tests against the stand-in show the lagging table's).
    EXPECT_EQ(question.details.find("fa_models"), std::string::npos);
    EXPECT_EQ(flow.backup.shown, 0);
    EXPECT_EQ(flow.state.closedMonth, 3);  // a refusal resets nothing
}

TEST(RepairFlow, ChosenMonthSkipsTheMonthWindowNextTime)
{
    Flow flow;
    flow.monthWindow.chosen = 3;
    flow.run(needingRepair());  // Yes, then the backup window declines
    EXPECT_EQ(flow.backup.shown, 1);
    EXPECT_EQ(flow.messages.shown().size(), 3u);  // no message after a declined backup

    flow.run(needingRepair());
    EXPECT_EQ(flow.monthWindow.shown, 1);
    EXPECT_EQ(flow.backup.shown, 2);
}

// The main window clears its outcome before the flow runs (main_window_test).
TEST(RepairFlow, UnreadableValuesStopTheFlowBeforeTheMonthWindow)
{
    Flow flow;
    PeriodState empty;
    EXPECT_ANY_THROW(flow.run(empty));
    EXPECT_EQ(flow.monthWindow.shown, 0);
}

}  // namespace
}  // namespace famenu
