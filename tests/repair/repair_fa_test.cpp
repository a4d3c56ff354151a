// The repair against the stand-in through the real driver: what is sent, what the
// databases hold afterwards, and that a failed repair changes nothing.
#include "repair/repair_fa.h"

#include "db/account_values.h"
#include "period/check_period_state.h"
#include "period/load_period_state.h"
#include "support/repaired_set_snapshot.h"
#include "support/scripted_messages.h"
#include "support/scripted_repair_windows.h"
#include "support/standin_fixture.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::repairedSetSnapshot;
using testing::ScriptedMessages;
using testing::ScriptedRepairWindows;
using testing::StandinFixture;

// Each test connects to the fixture's server with QMDATA_001_2008 as the default database and
// account 001, year 2008. It then clears the log, so batches() holds only what the test itself
// sends.
class RepairFATest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(standin.settings());
        connection.setDefaultDatabase("QMDATA_001_2008");
        state.accountId = "001";
        state.fiscalYear = "2008";
        standin.clearLog();
    }
    // The default date's day 15 is the day seen in every written dWritableDate below.
    void repair(std::int16_t month, const char* latestAccountingDate = "2008-03-15")
    {
        state.closedMonth = month;
        RepairFA(context, windows, repairInputs(context, latestAccountingDate));
    }
    std::string accInformation(const char* name) const
    {
        // A nullopt from readValue reads as the text NULL.
        return standin
            .readValue(
                std::string("select cValue from AccInformation where cSysID='fa' and cName='") + name + "'",
                "QMDATA_001_2008")
            .value_or("NULL");
    }
    std::string count(const char* sql) const
    {
        return standin.readValue(sql, "QMDATA_001_2008").value_or("NULL");
    }

    StandinFixture standin;
    DbConnection connection;
    AppState state;
    ScriptedRepairWindows windows;
    ScriptedMessages messages;
    // Declared after the members it names, so they are built before it.
    RepairContext context{state, connection, userRegionalDates(), messages};
};

TEST_F(RepairFATest, WorkedExampleSendsExactlyTheseStatementsAndRepairs)
{
    repair(3);

    // Traced for month 3: the next period, 4, goes into iModiPeri and iLastPeriod, and day 15 of
    // the accounting date moves to 2008-4-15. Month 3 becomes the last sent depreciation period,
    // and GL_mEnd flags are set through 3 and cleared after it. The sample's largest month is 2,
    // below 3, so statement 8 adds month 3 for each non-zero model. Texts are compared exactly,
    // spacing included.
    const std::vector<std::string> expected = {
        "update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and iyear=2008and csub_id='FA'",
        "update AccInformation set cValue='2008-4-15' WHERE (cSysID = 'fa') AND cName='dWritableDate'",
        "update AccInformation set cValue=4 WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
        "update AccInformation set cValue=3 WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
        "update GL_mEnd set bflag_FA=1 WHERE iperiod<=3",
        "update GL_mEnd set bflag_FA=0 WHERE iperiod>3",
        "select max(imonth) as mMonth from dbo.fa_VtsObject",
        "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ",
    };
    EXPECT_EQ(standin.batches(), expected);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"固定资产菜单修复已成功，请重新登陆W7！"});
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly);
    EXPECT_EQ(state.closedMonth, 3) << "the chosen month is kept";

    EXPECT_EQ(
        standin.readValue("select iModiPeri from QMSYSTEM..ua_account_sub where cAcc_Id='001' and iYear=2008 "
                          "and cSub_Id='FA'"),
        "4");
    EXPECT_EQ(accInformation("dWritableDate"), "2008-4-15");
    EXPECT_EQ(accInformation("iLastPeriod"), "4");
    EXPECT_EQ(accInformation("iLastSendDeprPeriod"), "3");
    // Periods 1 to 3 are flagged, which makes three rows.
    EXPECT_EQ(count("select count(*) from GL_mend where bflag_FA=1 and iperiod<=3"), "3");
    EXPECT_EQ(count("select count(*) from GL_mend where bflag_FA=1 and iperiod>3"), "0");
    EXPECT_EQ(count("select count(*) from fa_VtsObject where iMonth=3"),
              count("select count(*) from fa_models where sID<>0"));

    // The repaired values pass the check when read afresh.
    const PeriodLoad reloaded = LoadPeriodState(connection, "001", "2008", userRegionalDates(), messages);
    EXPECT_TRUE(CheckPeriodState(reloaded.state, userRegionalDates()).empty());
}

TEST_F(RepairFATest, NovemberWritesADecemberDateAndAddsOnlyMonthEleven)
{
    // The period after 11 is December, so the date moves to 2008-12-15; the top-up adds only month
    // 11 and nothing for the gap from 3 to 10.
    repair(11);
    EXPECT_EQ(accInformation("dWritableDate"), "2008-12-15");
    EXPECT_EQ(accInformation("iLastPeriod"), "12");
    EXPECT_EQ(count("select count(*) from fa_VtsObject where iMonth>2 and iMonth<11"), "0");
    EXPECT_NE(count("select count(*) from fa_VtsObject where iMonth=11"), "0");
}

TEST_F(RepairFATest, MonthTableAtOrBeyondTheMonthGetsNothingAdded)
{
    // Both months are at or below the sample's largest month, 2, so statement 8 is never sent and
    // the row count stays the same.
    for (const std::int16_t month : {std::int16_t{2}, std::int16_t{1}}) {
        const std::string before = count("select count(*) from fa_VtsObject");
        standin.clearLog();
        repair(month);
        const auto sent = standin.batches();
        ASSERT_EQ(sent.size(), 7u) << "statements 1 to 7 only";
        EXPECT_EQ(sent[6], "select max(imonth) as mMonth from dbo.fa_VtsObject");
        EXPECT_EQ(count("select count(*) from fa_VtsObject"), before);
    }
}

TEST_F(RepairFATest, EmptyMonthTableIsNotToppedUpAndTheRepairSucceeds)
{
    // With no rows, SQL's max gives NULL and no top-up follows, yet the repair still reports
    // success.
    standin.runScript("USE QMDATA_001_2008\nDELETE FROM fa_VtsObject");
    standin.clearLog();
    repair(3);
    EXPECT_EQ(standin.batches().size(), 7u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"固定资产菜单修复已成功，请重新登陆W7！"});
}

// topUp says whether statement 8 must follow statement 7.
struct PreviewCase {
    const char* name;
    std::int16_t month;
    const char* setUp;  // T-SQL run first; empty: the sample data as it is (largest month 2)
    bool topUp;
};

class RepairPreviewTest : public RepairFATest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    // Keeps what had reached the server when the repair question came up.
    class RecordingAtTheQuestion : public ScriptedMessages {
    public:
        explicit RecordingAtTheQuestion(const StandinFixture& standin) : standin_(standin) {}
        // Records the batches at the moment the repair question is shown. atTheQuestion starts
        // non-empty, so a flow that never asks fails the emptiness check.
        MessageAnswer show(const Message& message) override
        {
            if (message.text == kRepairQuestion) {
                atTheQuestion = standin_.batches();
                question = message;
            }
            return ScriptedMessages::show(message);
        }
        std::vector<std::string> atTheQuestion{"not asked"};
        Message question;

    private:
        const StandinFixture& standin_;
    };
};

// The repair question lists every change the repair may send, statement 8 with its condition
// in words, and nothing reaches the server before the answer Yes; then the repair sends what
// was listed, statement 8 only where the month table lags.
TEST_P(RepairPreviewTest, ListsTheChangesWithoutReadingAndTheRepairSendsThemAfterYes)
{
    if (*GetParam().setUp != '\0')
        standin.runScript(GetParam().setUp);
    standin.clearLog();
    state.closedMonth = GetParam().month;
    RecordingAtTheQuestion answers(standin);
    PeriodState shown;
    shown.latestAccountingDate = "2008-03-15";

    // closedMonth is already set, so the flow skips the month window and goes straight to the
    // question.
    EXPECT_EQ(runRepairFlow(shown, windows, {state, connection, userRegionalDates(), answers}),
              RepairFlowEnd::RepairRan);
    EXPECT_EQ(windows.monthWindowShown, 0);

    EXPECT_TRUE(answers.atTheQuestion.empty()) << ::testing::PrintToString(answers.atTheQuestion);
    const std::string month = std::to_string(GetParam().month);
    // The details must list, one per line, the first six statements actually sent, then the
    // condition in words and the insert for this month. This checks what is listed against what is
    // sent.
    const std::string topUp =
        "insert into fa_vtsobject(imonth,smodelid) select " + month + ",sid from fa_models where sid<>0 ";
    std::string listed;
    const auto sent = standin.batches();
    for (std::size_t i = 0; i < 6 && i < sent.size(); ++i)
        listed += sent[i] + "\n";
    listed += "仅当 fa_VtsObject 中的最大月份小于 " + month + " 时，还执行：\n" + topUp + "\n";
    EXPECT_EQ(answers.question.details, listed);

    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(sent[6], "select max(imonth) as mMonth from dbo.fa_VtsObject");
    // Statement 8 appears only in the lagging case, where the largest month 2 is below 3; in the
    // others it is 2 against month 2, or there are no rows.
    EXPECT_EQ(sent.size() == 8 && sent[7] == topUp, GetParam().topUp) << ::testing::PrintToString(sent);
}

INSTANTIATE_TEST_SUITE_P(
    MonthTable, RepairPreviewTest,
    ::testing::Values(PreviewCase{"LagsBehindTheMonth", 3, "", true},
                      PreviewCase{"HoldsTheMonthAlready", 2, "", false},
                      PreviewCase{"IsEmpty", 3, "USE QMDATA_001_2008\nDELETE FROM fa_VtsObject", false}),
    [](const ::testing::TestParamInfo<PreviewCase>& row) { return std::string(row.param.name); });

TEST_F(RepairFATest, DayMissingFromTheNewMonthBecomesItsLastDay)
{
    // 2008 is a leap year, so January 31 moved into February becomes the 29th.
    repair(1, "2008-01-31");
    EXPECT_EQ(accInformation("dWritableDate"), "2008-2-29");
}

TEST_F(RepairFATest, SecondRepairInTheSameWindowUsesTheSameMonthAndDate)
{
    // After the first repair the table holds month 3, so the second repair stops at statement 7
    // and writes the same date; the backup window is shown for each repair.
    repair(3);
    standin.clearLog();
    repair(3);
    const auto sent = standin.batches();
    ASSERT_EQ(sent.size(), 7u) << "the month table no longer lags";
    EXPECT_EQ(sent[1],
              "update AccInformation set cValue='2008-4-15' WHERE (cSysID = 'fa') AND cName='dWritableDate'");
    EXPECT_EQ(windows.backupWindowShown, 2);
}

TEST_F(RepairFATest, BackupNotConfirmedSendsNothingAndSaysNothing)
{
    // Declining the backup stops before the first statement, with no message and closedMonth kept.
    windows.backupConfirmed = false;
    repair(3);
    EXPECT_TRUE(standin.batches().empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state.closedMonth, 3);
}

TEST_F(RepairFATest, RefusedStatementLeavesEveryDatabaseAsItWas)
{
    const auto before = repairedSetSnapshot(standin);
    // The fourth statement is refused after three have run. The snapshot afterwards must equal the
    // one taken before, and the server's text must be quoted in the failure message.
    standin.failWhen("iLastSendDeprPeriod", {547, 0, 16, "The UPDATE statement conflicted with a rule."});
    repair(3);

    EXPECT_EQ(repairedSetSnapshot(standin), before);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("固定资产菜单修复失败，数据库没有任何改动。"), std::string::npos);
    EXPECT_NE(messages.shown()[0].text.find("The UPDATE statement conflicted with a rule."),
              std::string::npos);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::ExclamationOk);
}

TEST_F(RepairFATest, DroppedConnectionLeavesEveryDatabaseAsItWas)
{
    const auto before = repairedSetSnapshot(standin);
    // The connection drops at the statement carrying bflag_FA=0, the sixth, after five have run;
    // none of them may remain.
    standin.dropWhen("bflag_FA=0");
    repair(3);

    EXPECT_EQ(repairedSetSnapshot(standin), before);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("固定资产菜单修复失败"), std::string::npos);
}

struct BadValueCase {
    const char* name;
    const char* accountId;
    const char* fiscalYear;
    const char* named;  // what the message names
};

class RepairWithBadValuesTest : public RepairFATest, public ::testing::WithParamInterface<BadValueCase> {};

// Values that would widen statement 1 to other years or account sets, or end its text:
// refused before anything is sent, with a message that names the account set.
TEST_P(RepairWithBadValuesTest, SendsNothingAndNamesTheAccountSet)
{
    // AccountValueError must escape RepairFA; returning normally fails the test.
    const BadValueCase& c = GetParam();
    const auto before = repairedSetSnapshot(standin);
    standin.clearLog();
    state.accountId = c.accountId;
    state.fiscalYear = c.fiscalYear;
    try {
        repair(3);
        FAIL() << "expected AccountValueError";
    } catch (const AccountValueError& error) {
        EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    EXPECT_TRUE(standin.batches().empty()) << ::testing::PrintToString(standin.batches());
    EXPECT_EQ(repairedSetSnapshot(standin), before);
}

// Comment markers, quotes and a two-digit id are refused and the id is quoted in the message; a
// year with other text names the account set instead.
INSTANTIATE_TEST_SUITE_P(Values, RepairWithBadValuesTest,
                         ::testing::Values(BadValueCase{"CommentingId", "1--", "2008", "“1--”"},
                                           BadValueCase{"QuotedId", "0'1", "2008", "“0'1”"},
                                           BadValueCase{"TwoDigitId", "01", "2008", "“01”"},
                                           BadValueCase{"YearWithASemicolon", "001", "2008;", "帐套 001"},
                                           BadValueCase{"YearWithARange", "001", "2008 or 1=1", "帐套 001"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct LargestMonthCase {
    const char* name;
    const char* setUp;  // T-SQL on QMDATA_001_2008
    bool topUp;         // statement 8 follows month 3
};

class LargestMonthTest : public RepairFATest, public ::testing::WithParamInterface<LargestMonthCase> {};

// Statement 7's largest month is compared with M as a 16-bit number, whatever month it holds.
TEST_P(LargestMonthTest, IsComparedWithTheMonthAsItStands)
{
    standin.runScript(std::string("USE QMDATA_001_2008\n") + GetParam().setUp);
    standin.clearLog();
    repair(3);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"固定资产菜单修复已成功，请重新登陆W7！"});
    EXPECT_EQ(standin.batches().size(), GetParam().topUp ? 8u : 7u)
        << ::testing::PrintToString(standin.batches());
}

// 13 is above 3, so there is no top-up; -1 is below it, so month 3 is added.
INSTANTIATE_TEST_SUITE_P(
    MonthTable, LargestMonthTest,
    ::testing::Values(
        LargestMonthCase{"DriftedToThirteen", "insert into fa_VtsObject(iMonth, sModelID) values (13, 1)",
                         false},
        LargestMonthCase{
            "BelowTheYear",
            "DELETE FROM fa_VtsObject\ninsert into fa_VtsObject(iMonth, sModelID) values (-1, 1)", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RepairFATest, ALargestMonthBeyondSixteenBitsFailsToConvertAndIsRolledBack)
{
    // 32768 is one past the 16-bit maximum, so reading statement 7's result fails after six
    // statements have run. They are rolled back, and the value is quoted in the message.
    standin.runScript("insert into QMDATA_001_2008..fa_VtsObject(iMonth, sModelID) values (32768, 1)");
    const auto before = repairedSetSnapshot(standin);
    repair(3);

    EXPECT_EQ(repairedSetSnapshot(standin), before);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("固定资产菜单修复失败，数据库没有任何改动。"), std::string::npos);
    EXPECT_NE(messages.shown()[0].text.find("“32768”"), std::string::npos) << messages.shown()[0].text;
}

TEST_F(RepairFATest, ADateTextWithAQuoteStaysInsideItsLiteral)
{
    // A regional short date form may hold any text; the quote is doubled, not ended.
    class QuotingDates : public RegionalDates {
    public:
        // Parsing is left to the user's regional dates; only formatting adds quotes.
        std::optional<CalendarDate> parse(std::string_view text) const override
        {
            return userRegionalDates().parse(text);
        }
        // The date is ignored, so the written value is exactly this text, and reading it back
        // shows the quotes stayed inside the literal.
        std::string formatShort(const CalendarDate&) const override { return "2008'04'15"; }
    } dates;
    state.closedMonth = 3;
    const RepairContext quoting{state, connection, dates, messages};
    RepairFA(quoting, windows, repairInputs(quoting, "2008-03-15"));
    EXPECT_EQ(accInformation("dWritableDate"), "2008'04'15");
}

}  // namespace
}  // namespace famenu
