// The tool's statements, byte for byte as it sends them, against a small pair of
// databases: what they return, how many rows they touch, and what they leave behind.
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

constexpr std::string_view kFixture = R"(
CREATE DATABASE QMSYSTEM
GO
USE QMSYSTEM
CREATE TABLE UA_ACCOUNT (cAcc_Id char(3) NOT NULL, cAcc_Name nvarchar(60) NULL)
INSERT INTO UA_ACCOUNT VALUES ('002', N'第二公司'), ('001', N'演示公司'), ('003', NULL)
CREATE TABLE UA_period (cAcc_Id char(3) NOT NULL, iYear smallint NOT NULL, iId tinyint NOT NULL)
INSERT INTO UA_period VALUES ('001', 2009, 1), ('001', 2008, 1), ('001', 2008, 2), ('002', 2010, 1), ('001', 2009, 2)
CREATE TABLE ua_account_sub (cAcc_Id char(3) NOT NULL, iYear smallint NOT NULL, cSub_Id char(2) NOT NULL,
                             iModiPeri tinyint NULL)
INSERT INTO ua_account_sub VALUES ('001', 2008, 'FA', 5), ('001', 2008, 'GL', 7), ('001', 2009, 'FA', 6),
                                  ('002', 2008, 'FA', 9)
GO
CREATE DATABASE QMDATA_001_2008
GO
USE QMDATA_001_2008
CREATE TABLE AccInformation (cSysID varchar(10) NOT NULL, cName varchar(50) NOT NULL, cCaption nvarchar(100) NULL,
                             cValue nvarchar(255) NULL)
-- Upper and lower case system ids: the tool asks for 'fa' and must find both.
INSERT INTO AccInformation VALUES
    ('fa', 'dStartDate', N'开始使用日期', N'2008-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2008-03-15'),
    ('fa', 'iLastPeriod', N'最新会计期间', N'5'),
    ('fa', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'2'),
    ('gl', 'iLastPeriod', N'总账最新会计期间', N'9'),
    ('gl', 'dWritableDate', N'总账最新会计日期', N'2008-09-01')
CREATE TABLE GL_mend (iperiod tinyint NOT NULL, bflag_FA bit NOT NULL)
INSERT INTO GL_mend VALUES (1, 1), (2, 1), (3, 0), (4, 0), (5, 0)
CREATE TABLE fa_VtsObject (iMonth int NOT NULL, sModelID int NOT NULL)
INSERT INTO fa_VtsObject VALUES (1, 1), (1, 2), (2, 1), (2, 2)
CREATE TABLE fa_models (sID int NOT NULL, sName nvarchar(40) NULL)
INSERT INTO fa_models VALUES (0, N'全部'), (1, N'房屋'), (2, N'设备')
)";

struct ExpectedColumn {
    std::string name;
    SqlType type;
};

struct ToolStatementCase {
    std::string label;
    std::string sql;
    std::vector<ExpectedColumn> columns;  // empty: no result set
    Rows rows;
    std::int64_t rowCount;
    std::string followUp = {};  // a query that shows what the statement changed
    Rows afterwards = {};
};

void PrintTo(const ToolStatementCase& c, std::ostream* out)
{
    *out << c.sql;
}

std::string accInformationQuery(std::string_view name)
{
    return "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='" +
           std::string(name) + "'";
}

const std::vector<ExpectedColumn> kAccInformationColumns = {
    {"cName", SqlType::VarChar}, {"cCaption", SqlType::NVarChar}, {"cValue", SqlType::NVarChar}};

const ToolStatementCase kCases[] = {
    {"AccountList",
     "SELECT '[' + CACC_ID + ']'+CACC_NAME FROM QMSYSTEM..UA_ACCOUNT ORDER BY CACC_ID",
     {{"", SqlType::NVarChar}},
     {{"'[001]演示公司'"}, {"'[002]第二公司'"}, {"NULL"}},
     3},
    {"FiscalYears",
     " SELECT  distinct iYear FROM    QMSystem..UA_period where   cAcc_ID='001' order by iYear",
     {{"iYear", SqlType::SmallInt}},
     {{"2008"}, {"2009"}},
     2},
    {"ModifiableMonth",
     "select iModiPeri from qmsystem..ua_account_sub where cacc_id=001 and iyear=2008 and csub_id='FA'",
     {{"iModiPeri", SqlType::TinyInt}},
     {{"5"}},
     1},
    {"ClosedMonth",
     "SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)",
     {{"flagFa", SqlType::TinyInt}},
     {{"2"}},
     1},
    {"StartDate",
     accInformationQuery("dStartDate"),
     kAccInformationColumns,
     {{"'dStartDate'", "'开始使用日期'", "'2008-01-01'"}},
     1},
    {"WritableDate",
     accInformationQuery("dWritableDate"),
     kAccInformationColumns,
     {{"'dWritableDate'", "'最新会计日期'", "'2008-03-15'"}},
     1},
    {"LastPeriod",
     accInformationQuery("iLastPeriod"),
     kAccInformationColumns,
     {{"'iLastPeriod'", "'最新会计期间'", "'5'"}},
     1},
    {"LastDepreciationPeriod",
     accInformationQuery("iLastSendDeprPeriod"),
     kAccInformationColumns,
     {{"'iLastSendDeprPeriod'", "'最后计提折旧期间'", "'2'"}},
     1},
    {"LargestMonth",
     "select max(imonth) as mMonth from dbo.fa_VtsObject",
     {{"mMonth", SqlType::Int}},
     {{"2"}},
     1},
    {"RepairModifiableMonth",
     "update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and iyear=2008and csub_id='FA'",
     {},
     {},
     1,
     "SELECT cSub_Id, iYear, iModiPeri FROM QMSYSTEM..ua_account_sub ORDER BY cAcc_Id, iYear, cSub_Id",
     {{"'FA'", "2008", "4"}, {"'GL'", "2008", "7"}, {"'FA'", "2009", "6"}, {"'FA'", "2008", "9"}}},
    {"RepairWritableDate",
     "update AccInformation set cValue='2008-4-15' WHERE (cSysID = 'fa') AND cName='dWritableDate'",
     {},
     {},
     1,
     "SELECT cSysID, cValue FROM AccInformation WHERE cName = 'dWritableDate' ORDER BY cSysID",
     {{"'FA'", "'2008-4-15'"}, {"'gl'", "'2008-09-01'"}}},
    {"RepairLastPeriod",
     "update AccInformation set cValue=4 WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
     {},
     {},
     1,
     "SELECT cSysID, cValue FROM AccInformation WHERE cName = 'iLastPeriod' ORDER BY cSysID",
     {{"'fa'", "'4'"}, {"'gl'", "'9'"}}},
    {"RepairClosedFlagsUpTo",
     "update GL_mEnd set bflag_FA=1 WHERE iperiod<=3",
     {},
     {},
     3,
     "SELECT iperiod, bflag_FA FROM GL_mend ORDER BY iperiod",
     {{"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "0"}, {"5", "0"}}},
    {"RepairClosedFlagsAfter",
     "update GL_mEnd set bflag_FA=0 WHERE iperiod>3",
     {},
     {},
     2,
     "SELECT COUNT(*) FROM GL_mend WHERE bflag_FA = 0",
     {{"3"}}},
    {"MonthTopUp",
     "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ",
     {},
     {},
     2,
     "SELECT iMonth, sModelID FROM fa_VtsObject WHERE iMonth = 3 ORDER BY sModelID",
     {{"3", "1"}, {"3", "2"}}},
    // The undo's read takes update locks; its writes are conditioned on the value the repair left.
    {"UndoReadUnderUpdateLocks",
     "select iperiod, bflag_FA from GL_mEnd with (updlock) order by iperiod",
     {{"iperiod", SqlType::TinyInt}, {"bflag_FA", SqlType::Bit}},
     {{"1", "1"}, {"2", "1"}, {"3", "0"}, {"4", "0"}, {"5", "0"}},
     5},
    {"UndoMonthRowsLockedAgainstInserts",
     "select sModelID from fa_VtsObject with (updlock, holdlock) where imonth=2 order by sModelID",
     {{"sModelID", SqlType::Int}},
     {{"1"}, {"2"}},
     2},
    {"UndoConditionedOnAnotherValueChangesNothing",
     "update AccInformation set cValue=N'2008-03-15' WHERE (cSysID = 'fa') AND cName='dWritableDate' AND "
     "cValue=N'2008-4-15'",
     {},
     {},
     0,
     "SELECT cValue FROM AccInformation WHERE cName = 'dWritableDate' AND cSysID = 'FA'",
     {{"'2008-03-15'"}}},
    {"UndoClosingFlags",
     "update GL_mEnd set bflag_FA=0 WHERE bflag_FA=1 AND (iperiod=1 OR iperiod=2)",
     {},
     {},
     2,
     "SELECT COUNT(*) FROM GL_mend WHERE bflag_FA = 1",
     {{"0"}}},
    {"UndoMonthRows",
     "delete from fa_VtsObject where imonth=2",
     {},
     {},
     2,
     "SELECT COUNT(*) FROM fa_VtsObject",
     {{"2"}}},
};

class ToolStatementTest : public ::testing::TestWithParam<ToolStatementCase> {
protected:
    void SetUp() override
    {
        runScriptOk(*engine_, kFixture);
        session_ = engine_->openSession("master");
        ASSERT_FALSE(session_->useDatabase("QMDATA_001_2008"));
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
    std::unique_ptr<Session> session_;
};

TEST_P(ToolStatementTest, ReturnsAndChangesWhatSqlServerWould)
{
    const ToolStatementCase& c = GetParam();
    const BatchResult batch = session_->execute(c.sql);
    ASSERT_FALSE(batch.error) << describe(batch.error);
    ASSERT_EQ(batch.statements.size(), 1u);
    const StatementResult& result = batch.statements.front();

    if (c.columns.empty()) {
        EXPECT_FALSE(result.columns);
    } else {
        ASSERT_TRUE(result.columns);
        ASSERT_EQ(result.columns->size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ((*result.columns)[i].name, c.columns[i].name) << "column " << i;
            EXPECT_EQ((*result.columns)[i].type, c.columns[i].type) << "column " << i;
        }
    }
    EXPECT_EQ(show(result), c.rows);
    EXPECT_EQ(result.rowCount, c.rowCount);
    if (!c.followUp.empty()) {
        EXPECT_EQ(query(*session_, c.followUp), c.afterwards);
    }
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolStatementTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return row.param.label; });

TEST(ToolStatementColumns, PlainColumnsKeepTheirCatalogTypeLengthAndNullability)
{
    auto engine = makeSqliteEngine();
    runScriptOk(*engine, kFixture);
    auto session = engine->openSession("QMDATA_001_2008");
    const StatementResult result = runOk(*session, accInformationQuery("dStartDate"));
    ASSERT_TRUE(result.columns);
    const ColumnInfo& name = (*result.columns)[0];
    const ColumnInfo& value = (*result.columns)[2];
    EXPECT_EQ(name.length, 50);
    EXPECT_FALSE(name.nullable);
    EXPECT_EQ(value.length, 255);
    EXPECT_TRUE(value.nullable);
}

}  // namespace
}  // namespace standin::testing
