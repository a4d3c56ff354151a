// The survey of every account set and year through the real driver against the stand-in:
// the sample's account sets and three more (support/survey_account_sets.h).
#include "survey/account_year_survey.h"

#include "db/db_error.h"
#include "period/regional_dates.h"
#include "support/standin_fixture.h"
#include "support/survey_account_sets.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

using testing::StandinFixture;

// The notes the survey writes, compared byte for byte. Any change to the survey's wording must be
// made here too.
constexpr const char* kMonthMismatch = "最新可修改月份与最新会计日期所属月份不同，请修复！";
constexpr const char* kPeriodMismatch =
    "最新会计期间可能与最新可修改月份、最新会计日期所属月份不同，请修复！";
constexpr const char* kClosedMonthGap = "最新可修改月份-最新已结账月份<>1，请修复！";
constexpr const char* kInOrder = "该账套固定资产日期信息没有错误，不用修复！";

// What a row says, for comparing whole tables.
struct RowOutline {
    std::string account;
    std::string year;
    SurveyVerdict verdict;
    std::vector<std::string> notes;
    bool openable;
    // The defaulted == lets EXPECT_EQ compare whole tables in one check.
    bool operator==(const RowOutline&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup, so a failing comparison prints each row as
// account, year, verdict number and notes.
void PrintTo(const RowOutline& row, std::ostream* out)
{
    *out << row.account << " " << row.year << " verdict " << static_cast<int>(row.verdict)
         << (row.openable ? " openable" : "");
    for (const std::string& note : row.notes)
        *out << " | " << note;
}

std::vector<RowOutline> outlines(const std::vector<SurveyRow>& rows)
{
    std::vector<RowOutline> outlined;
    outlined.reserve(rows.size());
    for (const SurveyRow& row : rows)
        outlined.push_back({row.accountLabel, row.fiscalYear, row.verdict, row.notes, row.openable});
    return outlined;
}

class AccountYearSurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adds account sets 008 to 010 on top of the sample data before the connection opens.
        // clearLog then leaves only batches sent after set-up.
        standin.runScript(testing::kSurveyAccountSets);
        connection.open(standin.settings());
        standin.clearLog();
    }

    // Steps until the survey is done, or until it is interrupted.
    void runToEnd()
    {
        // step may return no row on some calls; only the rows are kept. An exception leaves rows
        // holding what was read up to that point.
        while (!survey.finished())
            if (auto row = survey.step())
                rows.push_back(std::move(*row));
    }

    StandinFixture standin;
    DbConnection connection;
    // Built with the unopened connection before SetUp runs; it first uses the connection inside
    // the tests, after open.
    AccountYearSurvey survey{connection, userRegionalDates()};
    std::vector<SurveyRow> rows;
};

TEST_F(AccountYearSurveyTest, EveryAccountSetAndYearIsCheckedInTheLoginListsOrder)
{
    runToEnd();

    // Eleven rows for ten account sets, because 001 has two years. 005, 007 and 009 are NotChecked
    // and not openable. 010 is NotChecked yet openable: its database exists, but it holds an
    // impossible date.
    const std::vector<RowOutline> expected = {
        {"[001]演示科技有限公司",
         "2008",
         SurveyVerdict::NeedsRepair,
         {kMonthMismatch, kClosedMonthGap},
         true},
        {"[001]演示科技有限公司", "2009", SurveyVerdict::InOrder, {kInOrder}, true},
        {"[002]华东贸易集团", "2009", SurveyVerdict::NeedsRepair, {kPeriodMismatch}, true},
        {"[003]北方制造股份", "2010", SurveyVerdict::NeedsRepair, {kPeriodMismatch, kClosedMonthGap}, true},
        {"[004]南方物流有限公司", "2009", SurveyVerdict::NeedsRepair, {kClosedMonthGap}, true},
        {"[005]西部能源公司",
         "2010",
         SurveyVerdict::NotChecked,
         {"未启用固定资产（缺少最新会计日期、最新会计期间）"},
         false},
        {"[006]中原农业合作社", "2011", SurveyVerdict::NeedsRepair, {kClosedMonthGap}, true},
        {"[007]空帐套测试", "", SurveyVerdict::NotChecked, {"该账套没有会计年度"}, false},
        {"[008]月份不符测试", "2012", SurveyVerdict::NeedsRepair, {kMonthMismatch}, true},
        {"[009]已删除账套",
         "2013",
         SurveyVerdict::NotChecked,
         {"[FreeTDS][SQL Server]Database 'QMDATA_009_2013' does not exist. Make sure that the name is entered "
          "correctly."},
         false},
        {"[010]日期无效测试",
         "2014",
         SurveyVerdict::NotChecked,
         {"无法读取固定资产期间信息：最新会计日期“2014-02-30”不是有效的日期。"},
         true},
    };
    EXPECT_EQ(outlines(rows), expected);
    // Ten: the sample's 001 to 007 plus 008 to 010 from set-up.
    EXPECT_EQ(survey.accountSetsDone(), 10u);
    EXPECT_EQ(survey.accountSetCount(), 10u);
}

TEST_F(AccountYearSurveyTest, RowsCarryTheSixValuesAsTheMainWindowShowsThem)
{
    runToEnd();
    ASSERT_GE(rows.size(), 6u);

    const PeriodState& first = rows[0].values;
    EXPECT_EQ(first.latestModifiableMonth, "4");
    EXPECT_EQ(first.latestClosedMonth, "2");
    EXPECT_EQ(first.startDate, "2008-01-01");
    EXPECT_EQ(first.latestAccountingDate, "2008-03-15");
    EXPECT_EQ(first.latestAccountingPeriod, "4");
    EXPECT_EQ(first.lastDepreciationPeriod, "2");

    // Index 5 is account set 005, because 001 fills rows 0 and 1.
    const PeriodState& missing = rows[5].values;  // 005: no date, an empty period
    EXPECT_EQ(missing.latestModifiableMonth, "3");
    EXPECT_EQ(missing.latestAccountingDate, "");
    EXPECT_EQ(missing.latestAccountingPeriod, "");
    EXPECT_EQ(missing.lastDepreciationPeriod, "2");
}

TEST_F(AccountYearSurveyTest, OnlyReadsGoOutAndTheDefaultDatabaseStaysAsItWas)
{
    // A different default database is chosen first, to show that the survey qualifies every table
    // with its database and does not switch away.
    connection.setDefaultDatabase("QMDATA_001_2009");
    standin.clearLog();
    runToEnd();

    const std::vector<std::string> batches = standin.batches();
    // Set 001's reads in the order issued: the account list, its years, then for 2008 the
    // sub-account row, the FA closing flags and the period values, then the first read for 2009.
    const std::vector<std::string> accountSet001 = {
        "SELECT '[' + CACC_ID + ']'+CACC_NAME FROM QMSYSTEM..UA_ACCOUNT ORDER BY CACC_ID",
        " SELECT  distinct iYear FROM    QMSystem..UA_period where   cAcc_ID='001' order by iYear",
        "select iModiPeri from qmsystem..ua_account_sub where cacc_id=001 and iyear=2008 and csub_id='FA'",
        "SELECT MAX(iperiod) AS flagFa FROM [QMDATA_001_2008]..GL_mend WHERE (bflag_FA = 1)",
        "SELECT cName, cCaption, cValue From [QMDATA_001_2008]..AccInformation WHERE (cSysID = 'fa') AND (cName='dStartDate' OR cName='dWritableDate' OR cName='iLastPeriod' OR cName='iLastSendDeprPeriod')",
        "select iModiPeri from qmsystem..ua_account_sub where cacc_id=001 and iyear=2009 and csub_id='FA'",
    };
    ASSERT_GE(batches.size(), accountSet001.size());
    EXPECT_EQ(std::vector<std::string>(batches.begin(), batches.begin() + 6), accountSet001);
    for (const std::string& batch : batches) {
        // Leading spaces are skipped and the first seven characters upper-cased, so " SELECT
        // distinct" and "select iModiPeri" both read as "SELECT ".
        std::string head = batch.substr(batch.find_first_not_of(' '), 7);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(head, "SELECT ") << batch;
    }

    const ResultSet unqualified =
        connection.query("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)");
    // An unqualified read through the same connection still lands in QMDATA_001_2009, whose
    // highest FA-closed period is 4.
    EXPECT_EQ(unqualified.value(0, std::size_t{0}), DbValue("4")) << "still 001's 2009 database";
}

TEST_F(AccountYearSurveyTest, ARefusedReadGoesIntoItsRowInTheServersWordsAndTheSurveyGoesOn)
{
    // The regex matches only the AccInformation read of 004's 2009 database.
    standin.failWhen("QMDATA_004_2009.*AccInformation", {229, 1, 14, "The SELECT permission was denied."});
    runToEnd();

    // Still 11 rows: the refused read makes 004's row NotChecked instead of dropping it. Its note
    // is the server's text behind the driver's prefix.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[4].accountLabel, "[004]南方物流有限公司");
    EXPECT_EQ(rows[4].verdict, SurveyVerdict::NotChecked);
    EXPECT_EQ(rows[4].notes,
              std::vector<std::string>{"[FreeTDS][SQL Server]The SELECT permission was denied."});
    EXPECT_FALSE(rows[4].openable);
    EXPECT_EQ(rows[5].accountLabel, "[005]西部能源公司");
}

TEST_F(AccountYearSurveyTest, AFailedYearListGoesIntoTheAccountSetsRow)
{
    // Only 002's year-list query contains cAcc_ID='002', so only that read fails.
    standin.failWhen("cAcc_ID='002'", {208, 1, 16, "Invalid object name 'QMSystem..UA_period'."});
    runToEnd();

    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[2].accountLabel, "[002]华东贸易集团");
    // No year could be read, so the account set's single row has an empty year.
    EXPECT_EQ(rows[2].fiscalYear, "");
    EXPECT_EQ(rows[2].notes,
              std::vector<std::string>{"[FreeTDS][SQL Server]Invalid object name 'QMSystem..UA_period'."});
}

// Values out of form are refused before they reach a statement; the survey says so in
// their row and goes on.
TEST_F(AccountYearSurveyTest, AnAccountIdOrYearOutOfFormGoesIntoItsRowAndTheSurveyGoesOn)
{
    // Adds an account id "00A" and a year 99 for 002. Both must be refused before any SQL is built
    // from them.
    standin.runScript(R"(
USE QMSYSTEM
GO
INSERT INTO UA_ACCOUNT (cAcc_Id, cAcc_Name, cAcc_Path, iYear, iMonth, cAcc_Master) VALUES
    ('00A', N'坏帐套号', N'D:\W7\Admin\ZT00A', 2012, 1, N'demo')
INSERT INTO UA_period (cAcc_Id, iYear, iId, dBegin, dEnd, bIsDelete) VALUES
    ('00A', 2012, 1, '2012-01-01', '2012-01-31', 0),
    ('002', 99, 1, '2012-01-01', '2012-01-31', 0)
GO
)");
    standin.clearLog();
    runToEnd();

    const auto rowOf = [&](std::string_view account, std::string_view year) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const SurveyRow& row) {
            return row.accountLabel == account && row.fiscalYear == year;
        });
        // A missing row yields a default SurveyRow, so the checks below fail on its values instead
        // of reading past the end.
        return found == rows.end() ? SurveyRow{} : *found;
    };
    // 13 is the usual 11, plus the 00A row and 002's row for year 99.
    ASSERT_EQ(rows.size(), 13u) << ::testing::PrintToString(outlines(rows));
    const SurveyRow badId = rowOf("[00A]坏帐套号", "");
    EXPECT_EQ(badId.verdict, SurveyVerdict::NotChecked);
    ASSERT_EQ(badId.notes.size(), 1u);
    // rfind from position 0 returning 0 means the note starts with this text; anything after it is
    // not checked.
    EXPECT_EQ(badId.notes[0].rfind("帐套号“00A”不是三位数字", 0), 0u) << badId.notes[0];
    const SurveyRow badYear = rowOf("[002]华东贸易集团", "99");
    EXPECT_EQ(badYear.verdict, SurveyVerdict::NotChecked);
    ASSERT_EQ(badYear.notes.size(), 1u);
    EXPECT_EQ(badYear.notes[0].rfind("帐套 002 的会计年度“99”不是四位数字", 0), 0u) << badYear.notes[0];
    EXPECT_EQ(rowOf("[002]华东贸易集团", "2009").verdict, SurveyVerdict::NeedsRepair) << "the survey went on";
    for (const std::string& batch : standin.batches()) {
        // "=99 " would appear if the year reached a filter such as iyear=99 and; "00A" would
        // appear if it were used as an account id.
        EXPECT_EQ(batch.find("00A"), std::string::npos) << batch;
        EXPECT_EQ(batch.find("=99 "), std::string::npos) << batch;
    }
    // Eleven account sets now, with 00A counted as done even though it was refused.
    EXPECT_EQ(survey.accountSetsDone(), 11u);
}

TEST_F(AccountYearSurveyTest, ALostConnectionStopsTheSurveyAndKeepsTheRowsRead)
{
    // The drop hits 003's first read that names its database, after the rows of 001 (two years)
    // and 002 are complete.
    standin.dropWhen("QMDATA_003_2010");
    try {
        runToEnd();
        FAIL() << "expected SurveyInterrupted";
    } catch (const SurveyInterrupted& interrupted) {
        EXPECT_EQ(std::string(interrupted.what()).rfind("与服务器的连接已断开，全部检测已停止", 0), 0u)
            << interrupted.what();
    }
    // Three rows are kept: 001 for 2008 and 2009, and 002. 003's row is lost with the connection.
    ASSERT_EQ(outlines(rows).size(), 3u) << ::testing::PrintToString(outlines(rows));
    EXPECT_EQ(rows[2].accountLabel, "[002]华东贸易集团");
    // An interruption does not mark the survey finished.
    EXPECT_FALSE(survey.finished());
}

TEST_F(AccountYearSurveyTest, AnUnreadableAccountListEndsTheSurveyAtOnce)
{
    standin.failWhen("UA_ACCOUNT", {208, 1, 16, "Invalid object name 'QMSYSTEM..UA_ACCOUNT'."});
    // The account list is the survey's first read, so its failure throws DbError from the first
    // step instead of becoming a row.
    EXPECT_THROW(survey.step(), DbError);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace famenu
