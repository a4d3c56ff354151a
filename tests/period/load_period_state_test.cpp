// Reading the six period values through the real driver from the stand-in.
#include "period/load_period_state.h"

#include "db/account_values.h"
#include "db/db_error.h"
#include "db/login_queries.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::ScriptedMessages;
using testing::StandinFixture;

const std::vector<std::string> kReadsOf001In2008 = {
    "select iModiPeri from qmsystem..ua_account_sub where cacc_id=001 and iyear=2008 and csub_id='FA'",
    "SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='dStartDate'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='dWritableDate'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
};

class LoadPeriodStateTest : public ::testing::Test {
protected:
    // Opens on the account database as the login window leaves the connection.
    void openOn(const std::string& database)
    {
        connection.open(standin.settings());
        connection.setDefaultDatabase(database);
        standin.clearLog();
    }
    PeriodLoad load(const char* accountId = "001", const char* year = "2008")
    {
        return LoadPeriodState(connection, accountId, year, userRegionalDates(), messages);
    }

    StandinFixture standin;
    DbConnection connection;
    ScriptedMessages messages;
};

TEST_F(LoadPeriodStateTest, AllSixValuesPresentInTheirFixedOrder)
{
    openOn("QMDATA_001_2008");
    const PeriodLoad result = load();

    EXPECT_EQ(standin.batches(), kReadsOf001In2008);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(result.valueMissing);
    EXPECT_EQ(result.state.latestModifiableMonth, "4");
    EXPECT_EQ(result.state.latestClosedMonth, "2");
    EXPECT_EQ(result.state.startDate, "2008-01-01");
    EXPECT_EQ(result.state.latestAccountingDate, "2008-03-15");
    EXPECT_EQ(result.state.latestAccountingPeriod, "4");
    EXPECT_EQ(result.state.lastDepreciationPeriod, "2");
    EXPECT_EQ(result.startMonth, 1);
}

struct MissingCase {
    const char* name;
    const char* damage;  // T-SQL run on the sample data first
    int messages;
    std::string PeriodState::*zeroed;
};

class MissingValues : public LoadPeriodStateTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingValues, ShowZeroReportEachAndGoOnReading)
{
    standin.runScript(GetParam().damage);
    openOn("QMDATA_001_2008");
    const PeriodLoad result = load();

    EXPECT_TRUE(result.valueMissing);
    EXPECT_EQ(standin.batches(), kReadsOf001In2008) << "every read still runs";
    ASSERT_EQ(messages.shown().size(), static_cast<std::size_t>(GetParam().messages));
    for (const Message& m : messages.shown()) {
        EXPECT_EQ(m.text, "该账套没有固定资产启用信息，请检查确认！");
        EXPECT_EQ(m.style, MessageStyle::OkOnly);
        EXPECT_EQ(m.title, "固定资产菜单修复工具");
    }
    EXPECT_EQ(result.state.*(GetParam().zeroed), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingValues,
    ::testing::Values(
        MissingCase{
            "no_fa_row_in_system_database",
            "USE QMSYSTEM\nUPDATE ua_account_sub SET cSub_Id='XX' WHERE cAcc_Id='001' AND cSub_Id='FA'", 1,
            &PeriodState::latestModifiableMonth},
        MissingCase{"no_closed_period", "USE QMDATA_001_2008\nUPDATE GL_mend SET bflag_FA=0", 1,
                    &PeriodState::latestClosedMonth},
        MissingCase{"entry_absent",
                    "USE QMDATA_001_2008\nUPDATE AccInformation SET cName='gone' WHERE cName='dWritableDate'",
                    1, &PeriodState::latestAccountingDate},
        MissingCase{"entry_empty",
                    "USE QMDATA_001_2008\nUPDATE AccInformation SET cValue='' WHERE cName='iLastPeriod'", 1,
                    &PeriodState::latestAccountingPeriod},
        MissingCase{
            "entry_null",
            "USE QMDATA_001_2008\nUPDATE AccInformation SET cValue=NULL WHERE cName='iLastSendDeprPeriod'", 1,
            &PeriodState::lastDepreciationPeriod},
        MissingCase{
            "two_entries_absent",
            "USE QMDATA_001_2008;\nUPDATE AccInformation SET cName='gone' WHERE cName='dWritableDate';\n"
            "UPDATE AccInformation SET cName='gone' WHERE cName='iLastPeriod'",
            2, &PeriodState::latestAccountingPeriod}),
    [](const auto& row) { return row.param.name; });

TEST_F(LoadPeriodStateTest, MissingStartDateGivesStartMonthZero)
{
    standin.runScript("USE QMDATA_001_2008\nUPDATE AccInformation SET cValue='' WHERE cName='dStartDate'");
    openOn("QMDATA_001_2008");
    const PeriodLoad result = load();
    EXPECT_TRUE(result.valueMissing);
    EXPECT_EQ(result.state.startDate, "0");
    EXPECT_EQ(result.startMonth, 0);
}

TEST_F(LoadPeriodStateTest, StoredZeroIsAValue)
{
    standin.runScript(
        "USE QMDATA_001_2008\nUPDATE AccInformation SET cValue='0' WHERE cName='iLastSendDeprPeriod'");
    openOn("QMDATA_001_2008");
    const PeriodLoad result = load();
    EXPECT_FALSE(result.valueMissing);
    EXPECT_EQ(result.state.lastDepreciationPeriod, "0");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LoadPeriodStateTest, ClosedConnectionSkipsEveryReadSilently)
{
    const PeriodLoad result = load();
    EXPECT_TRUE(standin.batches().empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(result.valueMissing);
    EXPECT_EQ(result.startMonth, std::nullopt);
    EXPECT_EQ(result.state.latestModifiableMonth, "");
    EXPECT_EQ(result.state.lastDepreciationPeriod, "");
}

TEST_F(LoadPeriodStateTest, UnreadableStartDateStopsTheLoad)
{
    standin.runScript(
        "USE QMDATA_001_2008\nUPDATE AccInformation SET cValue='someday' WHERE cName='dStartDate'");
    openOn("QMDATA_001_2008");
    EXPECT_THROW(load(), DateConversionError);
    EXPECT_EQ(standin.batches().size(), 3u) << "nothing is read after the start date";
}

TEST_F(LoadPeriodStateTest, DatabaseErrorStopsTheLoadWithTheServersText)
{
    openOn("QMDATA_001_2008");
    standin.failWhen("GL_mend", {208, 1, 16, "Invalid object name 'GL_mend'."});
    try {
        load();
        FAIL() << "expected a DbError";
    } catch (const DbError& error) {
        EXPECT_EQ(error.nativeError(), 208);
        EXPECT_NE(std::string(error.what()).find("Invalid object name 'GL_mend'."), std::string::npos);
    }
}

TEST_F(LoadPeriodStateTest, AnAccountIdOrYearOutOfFormIsRefusedBeforeAnyRead)
{
    openOn("QMDATA_001_2008");
    for (const auto& [id, year] :
         {std::pair{"1--", "2008"}, std::pair{"0'1", "2008"}, std::pair{"001", "2008;"}}) {
        SCOPED_TRACE(std::string(id) + " " + year);
        EXPECT_THROW(load(id, year), AccountValueError);
    }
    EXPECT_TRUE(standin.batches().empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LoadPeriodStateTest, TheYearListOfAnAccountIdOutOfFormIsNotRead)
{
    openOn("QMDATA_001_2008");
    EXPECT_THROW(readFiscalYears(connection, "0' or '1'='1"), AccountValueError);
    EXPECT_TRUE(standin.batches().empty());
}

}  // namespace
}  // namespace famenu
