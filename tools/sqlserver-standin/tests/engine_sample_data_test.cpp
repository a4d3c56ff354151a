// The sample scripts run unchanged and leave the states sample-data/README.md lists;
// the worked repairs, sent as the tool sends them, leave consistent states.
#include "engine_test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace standin::testing {
namespace {

std::string readSampleScript(const std::string& name)
{
    std::ifstream file(std::string(STANDIN_SAMPLE_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The six period values in the order the main window shows them; "none" where the
// value's row is missing.
struct PeriodValues {
    std::string startDate;
    std::string writableDate;
    std::string closedMonth;
    std::string modifiableMonth;
    std::string lastPeriod;
    std::string lastDepreciationPeriod;

    bool operator==(const PeriodValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PeriodValues& v)
{
    return out << v.startDate << " " << v.writableDate << " closed " << v.closedMonth << " modifiable "
               << v.modifiableMonth << " period " << v.lastPeriod << " depreciation "
               << v.lastDepreciationPeriod;
}

std::string firstValue(Session& session, const std::string& sql, std::size_t column)
{
    const Rows rows = query(session, sql);
    return rows.empty() ? "none" : rows.front().at(column);
}

// The tool's reads, byte for byte.
PeriodValues readPeriodValues(Session& session, const std::string& account, const std::string& year)
{
    auto accInformation = [&](const std::string& name) {
        return firstValue(
            session,
            "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='" + name +
                "'",
            2);
    };
    PeriodValues values;
    values.modifiableMonth =
        firstValue(session,
                   "select iModiPeri from qmsystem..ua_account_sub where cacc_id=" + account +
                       " and iyear=" + year + " and csub_id='FA'",
                   0);
    values.closedMonth =
        firstValue(session, "SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)", 0);
    values.startDate = accInformation("dStartDate");
    values.writableDate = accInformation("dWritableDate");
    values.lastPeriod = accInformation("iLastPeriod");
    values.lastDepreciationPeriod = accInformation("iLastSendDeprPeriod");
    return values;
}

// The tool's repair for a chosen closed month, in one transaction as the tool sends it.
void repair(Session& session, const std::string& account, const std::string& year, int month,
            const std::string& newWritableDate)
{
    const std::string m = std::to_string(month);
    const std::string next = std::to_string(month + 1);
    session.beginTransaction();
    runOk(session, "update QMSYSTEM..ua_account_sub set iModiPeri=" + next + "where cacc_id=" + account +
                       " and iyear=" + year + "and csub_id='FA'");
    runOk(session, "update AccInformation set cValue='" + newWritableDate +
                       "' WHERE (cSysID = 'fa') AND cName='dWritableDate'");
    runOk(session,
          "update AccInformation set cValue=" + next + " WHERE (cSysID = 'fa') AND cName='iLastPeriod'");
    runOk(session,
          "update AccInformation set cValue=" + m + " WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'");
    runOk(session, "update GL_mEnd set bflag_FA=1 WHERE iperiod<=" + m);
    runOk(session, "update GL_mEnd set bflag_FA=0 WHERE iperiod>" + m);
    const Rows largest = query(session, "select max(imonth) as mMonth from dbo.fa_VtsObject");
    if (largest.at(0).at(0) == "NULL" || std::stoi(largest.at(0).at(0)) < month)
        runOk(session,
              "insert into fa_vtsobject(imonth,smodelid) select " + m + ",sid from fa_models where sid<>0 ");
    session.commit();
}

class SampleDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        engine = makeSqliteEngine().release();
        for (const char* script : {"qmsystem.sql", "accounts.sql"}) {
            const std::string text = readSampleScript(script);
            ASSERT_FALSE(text.empty()) << script;
            const auto error = engine->runScript(text);
            ASSERT_FALSE(error) << script << ": " << describe(error);
        }
    }

    static void TearDownTestSuite()
    {
        delete engine;
        engine = nullptr;
    }

    static std::unique_ptr<Session> openAccount(const std::string& account, const std::string& year)
    {
        auto session = engine->openSession();
        EXPECT_FALSE(session->useDatabase("QMDATA_" + account + "_" + year));
        return session;
    }

    static Engine* engine;
};

Engine* SampleDataTest::engine = nullptr;

TEST_F(SampleDataTest, ListsTheSevenAccountSets)
{
    auto session = engine->openSession();
    EXPECT_EQ(
        query(*session, "SELECT '[' + CACC_ID + ']'+CACC_NAME FROM QMSYSTEM..UA_ACCOUNT ORDER BY CACC_ID"),
        (Rows{{"'[001]演示科技有限公司'"},
              {"'[002]华东贸易集团'"},
              {"'[003]北方制造股份'"},
              {"'[004]南方物流有限公司'"},
              {"'[005]西部能源公司'"},
              {"'[006]中原农业合作社'"},
              {"'[007]空帐套测试'"}}));
}

TEST_F(SampleDataTest, ListsEachAccountSetsYears)
{
    const std::pair<std::string, Rows> cases[] = {
        {"001", {{"2008"}, {"2009"}}}, {"002", {{"2009"}}}, {"003", {{"2010"}}}, {"004", {{"2009"}}},
        {"005", {{"2010"}}},           {"006", {{"2011"}}}, {"007", {}},
    };
    auto session = engine->openSession();
    for (const auto& [account, years] : cases) {
        EXPECT_EQ(query(*session, " SELECT  distinct iYear FROM    QMSystem..UA_period where   cAcc_ID='" +
                                      account + "' order by iYear"),
                  years)
            << account;
    }
}

struct AccountState {
    std::string account;
    std::string year;
    PeriodValues values;
};

const AccountState kStates[] = {
    {"001", "2008", {"'2008-01-01'", "'2008-03-15'", "2", "4", "'4'", "'2'"}},
    {"001", "2009", {"'2009-01-01'", "'2009-05-10'", "4", "5", "'5'", "'4'"}},
    {"002", "2009", {"'2009-01-01'", "'2009-06-20'", "5", "6", "'7'", "'5'"}},
    {"003", "2010", {"'2010-01-01'", "'2010-08-31'", "5", "8", "'9'", "'5'"}},
    {"004", "2009", {"'2009-01-01'", "'2009-09-05'", "6", "9", "'9'", "'6'"}},
    {"005", "2010", {"'2010-01-01'", "none", "2", "3", "''", "'2'"}},
    {"006", "2011", {"'2011-01-01'", "'2011-06-18'", "4", "6", "'6'", "'4'"}},
};

TEST_F(SampleDataTest, EachAccountYearHoldsTheDocumentedPeriodValues)
{
    for (const AccountState& state : kStates) {
        auto session = openAccount(state.account, state.year);
        EXPECT_EQ(readPeriodValues(*session, state.account, state.year), state.values)
            << state.account << " " << state.year;
    }
}

// Each repair runs on its own engine, so the documented states above stay as loaded.
class SampleRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* script : {"qmsystem.sql", "accounts.sql"})
            runScriptOk(*engine_, readSampleScript(script));
    }

    std::unique_ptr<Session> openAccount(const std::string& account, const std::string& year)
    {
        auto session = engine_->openSession();
        EXPECT_FALSE(session->useDatabase("QMDATA_" + account + "_" + year));
        return session;
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
};

TEST_F(SampleRepairTest, ChoosingMonth3RepairsTheWorkedExample)
{
    auto session = openAccount("001", "2008");
    repair(*session, "001", "2008", 3, "2008-4-15");

    EXPECT_EQ(readPeriodValues(*session, "001", "2008"),
              (PeriodValues{"'2008-01-01'", "'2008-4-15'", "3", "4", "'4'", "'3'"}));
    EXPECT_EQ(query(*session, "SELECT DISTINCT iMonth FROM fa_VtsObject ORDER BY iMonth"),
              (Rows{{"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(query(*session, "SELECT COUNT(*) FROM fa_VtsObject WHERE iMonth = 3"), (Rows{{"3"}}));
    // Only the FA row of 2008 moved; the other subsystems and the next year stay.
    EXPECT_EQ(query(*session,
                    "SELECT iYear, cSub_Id, iModiPeri FROM QMSYSTEM..ua_account_sub "
                    "WHERE cAcc_Id = '001' ORDER BY iYear, cSub_Id"),
              (Rows{{"2008", "'AR'", "NULL"},
                    {"2008", "'FA'", "4"},
                    {"2008", "'GL'", "11"},
                    {"2009", "'AR'", "NULL"},
                    {"2009", "'FA'", "5"},
                    {"2009", "'GL'", "11"}}));
}

TEST_F(SampleRepairTest, ALaggingMonthTableGetsTheChosenMonthOnly)
{
    auto session = openAccount("006", "2011");
    repair(*session, "006", "2011", 5, "2011-6-18");

    EXPECT_EQ(readPeriodValues(*session, "006", "2011"),
              (PeriodValues{"'2011-01-01'", "'2011-6-18'", "5", "6", "'6'", "'5'"}));
    EXPECT_EQ(query(*session, "SELECT iMonth, sModelID FROM fa_VtsObject WHERE iMonth > 2 ORDER BY sModelID"),
              (Rows{{"5", "1"}, {"5", "2"}, {"5", "3"}}));
}

}  // namespace
}  // namespace standin::testing
