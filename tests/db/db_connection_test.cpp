// The database layer through unixODBC and the real FreeTDS driver against the in-process
// SQL Server stand-in.
#include "db/db_connection.h"

#include "db/db_error.h"
#include "support/standin_fixture.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::StandinFixture;

// The fixture runs this script with GO separating the batches. Row 1 has a NULL name, row 2 an
// empty one and row 3 Chinese text, and later tests read these rows by id.
constexpr std::string_view kTestTable = R"(
CREATE DATABASE DBTEST
GO
USE DBTEST
GO
CREATE TABLE T (id int NOT NULL, name nvarchar(60) NULL)
GO
INSERT INTO T (id, name) VALUES (1, NULL), (2, N''), (3, N'中文')
)";

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// SetUp runs the script before open so that DBTEST exists, and clears the log after open. From
// then on, batches() holds only what the test itself sends, not the log-on traffic.
class OpenConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin.runScript(kTestTable);
        connection.open(standin.settings());
        standin.clearLog();
    }

    StandinFixture standin;
    DbConnection connection;
};

TEST_F(OpenConnectionTest, SwitchesTheDefaultDatabase)
{
    // setDefaultDatabase must send exactly one batch, with the name in square brackets.
    connection.setDefaultDatabase("QMDATA_001_2008");
    EXPECT_EQ(standin.batches(), std::vector<std::string>{"USE [QMDATA_001_2008]"});
    const ResultSet result =
        connection.query("SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)");
    ASSERT_EQ(result.rowCount(), 1u);
    // Values come back as text, so the integer maximum compares as the string "2".
    EXPECT_EQ(result.value(0, "flagFa"), DbValue("2"));
}

TEST_F(OpenConnectionTest, UnknownDefaultDatabaseIsError911AndTheConnectionStaysUsable)
{
    try {
        // The expected native error and SQLSTATE are the ones the server reports. The message must
        // include the unknown database's name.
        connection.setDefaultDatabase("QMDATA_999_2008");
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        EXPECT_EQ(error.nativeError(), 911);
        EXPECT_EQ(error.sqlState(), "08004");
        EXPECT_TRUE(contains(error.what(), "QMDATA_999_2008")) << error.what();
    }
    // A refused USE leaves the connection open. The next query uses a three-part name, so it works
    // whatever the current database is.
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.query("SELECT name FROM DBTEST..T WHERE id = 3").value(0, std::size_t{0}),
              DbValue("中文"));
}

TEST_F(OpenConnectionTest, KeepsNullApartFromEmptyText)
{
    const ResultSet result = connection.query("SELECT id, name FROM DBTEST..T ORDER BY id");
    ASSERT_EQ(result.rowCount(), 3u);
    EXPECT_EQ(result.columnNames(), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(result.value(0, "id"), DbValue("1"));
    // DbValue keeps SQL NULL as nullopt, apart from an empty string in row 2.
    EXPECT_EQ(result.value(0, "name"), std::nullopt);
    EXPECT_EQ(result.value(1, "name"), DbValue(""));
    EXPECT_EQ(result.value(2, "name"), DbValue("中文"));
}

TEST_F(OpenConnectionTest, ChineseTextRoundTripsAndLongValuesArriveWhole)
{
    const std::string name = "演示科技有限公司";
    connection.execute("UPDATE DBTEST..T SET name = N'" + name + "' WHERE id = 1");
    // readValue reads through the fixture, not this connection. It shows that the update was
    // stored and the UTF-8 text converted both ways.
    EXPECT_EQ(standin.readValue("SELECT name FROM DBTEST..T WHERE id = 1"), DbValue(name));

    // Longer than one SQLGetData piece, with characters split across the pieces.
    std::string longText;
    // The result is 3000 characters: 6000 bytes in UTF-8 (three for 汉, one for z) and 6000 bytes
    // in UTF-16, which fits nvarchar(4000).
    for (int i = 0; i < 1500; ++i)
        longText += "汉z";
    standin.runScript(
        "CREATE TABLE DBTEST..L (v nvarchar(4000) NULL)\nGO\nINSERT INTO DBTEST..L (v) VALUES (N'" +
        longText + "')");
    EXPECT_EQ(connection.query("SELECT v FROM DBTEST..L").value(0, std::size_t{0}), DbValue(longText));
}

TEST_F(OpenConnectionTest, AValueBeyondOneMebibyteIsRefusedAndOneBelowArrivesWhole)
{
    // 2 MB, and 1 MB less a little, as UTF-16.
    try {
        // 1,000,000 characters are 2,000,000 bytes as UTF-16, above the 1,048,576 bytes of 1 MiB.
        // The message must name the limit as "1 MiB".
        connection.query("SELECT N'" + std::string(1000000, 'x') + "' AS v");
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        EXPECT_NE(std::string(error.what()).find("1 MiB"), std::string::npos) << error.what();
    }
    const DbValue below =
        connection.query("SELECT N'" + std::string(500000, 'y') + "' AS v").value(0, std::size_t{0});
    ASSERT_TRUE(below.has_value());
    // Half as many characters, 1,000,000 bytes as UTF-16, arrive whole, one byte per 'y' in UTF-8.
    EXPECT_EQ(below->size(), 500000u);
}

// Each value within its own limit, the whole beyond what one result may hold: refused with a
// clear message, none of it kept, and the connection goes on.
TEST_F(OpenConnectionTest, AResultOfManyRowsOfLargeValuesIsRefusedWhole)
{
    standin.runScript("CREATE TABLE DBTEST..N (i int NULL)\nGO\nINSERT INTO DBTEST..N (i) VALUES (1)");
    // Six doublings from one row give 2^6 = 64 rows, which the last count confirms.
    for (int doubling = 0; doubling < 6; ++doubling)
        standin.runScript("INSERT INTO DBTEST..N (i) SELECT i FROM DBTEST..N");
    try {
        // 64 rows of 500 000 characters: each value 1 MB as UTF-16, the whole 32 MB.
        connection.query("SELECT N'" + std::string(500000, 'b') + "' AS v FROM DBTEST..N");
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        // No single value exceeds 1 MiB, so only the 16 MiB limit for a whole result can be the
        // cause.
        EXPECT_NE(std::string(error.what()).find("16 MiB"), std::string::npos) << error.what();
    }
    // After the refusal the same connection still answers, which shows the failed result was
    // discarded.
    EXPECT_EQ(connection.query("SELECT COUNT(*) AS n FROM DBTEST..N").value(0, "n"), DbValue("64"));
}

TEST_F(OpenConnectionTest, StatementTextsArriveByteForByte)
{
    connection.setDefaultDatabase("QMDATA_001_2008");
    // The log is cleared again so that the recorded batches are exactly the texts below, without
    // the USE.
    standin.clearLog();
    const std::vector<std::string> texts = {
        "update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and iyear=2008and csub_id='FA'",
        "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ",
        " SELECT  distinct iYear FROM    QMSystem..UA_period where   cAcc_ID='001' order by iYear",
        "update AccInformation set cValue='2008-4-15' WHERE (cSysID = 'fa') AND cName='dWritableDate'",
        "UPDATE DBTEST..T SET name = N'it''s 中文' WHERE id = 2 -- why? {not an escape}",
        "-- a ? and a { in a comment\nSELECT name FROM DBTEST..T WHERE id = 3;",
    };
    // Each failure is recorded without stopping the loop, so every text is still sent and
    // compared.
    for (const std::string& text : texts) {
        try {
            connection.execute(text);
        } catch (const DbError& error) {
            ADD_FAILURE() << text << ": " << error.what();
        }
    }
    // Each text must arrive unchanged: no trimming, and no treatment of "?", "{" or comments as
    // escapes or parameters.
    EXPECT_EQ(standin.batches(), texts);
}

struct FaultCase {
    const char* name;
    int number;
    const char* text;
};

class FaultTest : public OpenConnectionTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, AFailedBatchGivesTheServersNumberAndText)
{
    const FaultCase& c = GetParam();
    // The fault fires on any batch that mentions fa_models, so both the query and the insert below
    // hit it.
    standin.failWhen("fa_models", standin::ServerMessage{c.number, 1, 16, c.text});
    connection.setDefaultDatabase("QMDATA_001_2008");
    // Both the query and the execute paths must report the server's error the same way.
    for (const bool asQuery : {true, false}) {
        try {
            if (asQuery)
                connection.query("SELECT sID FROM fa_models");
            else
                connection.execute(
                    "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ");
            ADD_FAILURE() << "expected DbError";
        } catch (const DbError& error) {
            EXPECT_EQ(error.nativeError(), c.number);
            // The message is the driver's prefixes followed by the server text exactly, including
            // non-ASCII text.
            EXPECT_EQ(std::string(error.what()), std::string("[FreeTDS][SQL Server]") + c.text);
        }
    }
    // A failed batch leaves the connection usable.
    EXPECT_NO_THROW(connection.query("SELECT name FROM DBTEST..T"));
}

INSTANTIATE_TEST_SUITE_P(Errors, FaultTest,
                         ::testing::Values(FaultCase{"ForeignKey", 547, "The statement conflicted."},
                                           FaultCase{"UserError", 50000, "自定义错误 custom failure"},
                                           FaultCase{
                                               "Conversion", 245,
                                               "Conversion failed when converting the varchar value 'x' "
                                               "to data type int."}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(OpenConnectionTest, ADroppedConnectionIsAnErrorAndReopeningRecovers)
{
    standin.dropWhen("fa_models");
    connection.setDefaultDatabase("QMDATA_001_2008");
    // A statement refused by the server does not count as a lost link.
    EXPECT_THROW(connection.query("SELECT name FROM DBTEST..Missing"), DbError);
    EXPECT_FALSE(connection.linkLost()) << "a refused statement leaves the link";
    // The fixture drops the link on fa_models, and from then on linkLost() reports it.
    EXPECT_THROW(connection.query("SELECT sID FROM fa_models"), DbError);
    EXPECT_TRUE(connection.linkLost());
    // A broken link is not restored by itself. Every call fails until the connection is reopened.
    EXPECT_THROW(connection.query("SELECT name FROM DBTEST..T"), DbError) << "the link stays broken";

    standin.clearFaults();
    // Reopening the same DbConnection object is enough to recover once the fault is cleared.
    connection.open(standin.settings());
    EXPECT_NO_THROW(connection.query("SELECT name FROM DBTEST..T"));
}

TEST_F(OpenConnectionTest, QueryTimeOutCancelsASlowStatement)
{
    standin.delayWhen("id = 2", std::chrono::seconds(30));
    try {
        // The second argument is the timeout. 1 against a 30-second delay makes the cancel, not
        // the server, end the statement.
        connection.query("SELECT name FROM DBTEST..T WHERE id = 2", 1);
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        EXPECT_EQ(error.sqlState(), "HYT00") << error.what();
    }
    // After the cancel, the same connection still runs the next statement.
    EXPECT_EQ(connection.query("SELECT name FROM DBTEST..T WHERE id = 3").value(0, std::size_t{0}),
              DbValue("中文"));
}

TEST_F(OpenConnectionTest, RolledBackWorkLeavesDataUnchangedAndCommittedWorkStays)
{
    const std::string read = "SELECT name FROM DBTEST..T WHERE id = 3";
    {
        // Without commit(), the guard rolls back when it leaves scope.
        DbTransaction transaction(connection);
        connection.execute("UPDATE DBTEST..T SET name = N'回滚' WHERE id = 3");
        // Inside the transaction the connection sees its own uncommitted change.
        EXPECT_EQ(connection.query(read).value(0, std::size_t{0}), DbValue("回滚")) << "seen inside";
    }  // rolled back here
    EXPECT_EQ(standin.readValue(read), DbValue("中文"));

    {
        DbTransaction transaction(connection);
        connection.execute("UPDATE DBTEST..T SET name = N'提交' WHERE id = 3");
        transaction.commit();
    }
    EXPECT_EQ(standin.readValue(read), DbValue("提交"));

    // A transaction begun without a guard is ended by close() without a commit.
    connection.beginTransaction();
    connection.execute("UPDATE DBTEST..T SET name = N'关闭' WHERE id = 3");
    connection.close();  // an open transaction does not survive the connection
    EXPECT_EQ(standin.readValue(read), DbValue("提交"));
}

TEST_F(OpenConnectionTest, AClosedConnectionRefusesWork)
{
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    // Closing twice is allowed.
    EXPECT_NO_THROW(connection.close());
    EXPECT_THROW(connection.query("SELECT name FROM DBTEST..T"), DbError);
    EXPECT_THROW(connection.execute("SELECT name FROM DBTEST..T"), DbError);
    EXPECT_THROW(connection.setDefaultDatabase("master"), DbError);
    // rollback() on a closed connection must not throw, unlike query, execute and
    // setDefaultDatabase above.
    EXPECT_NO_THROW(connection.rollback());
}

}  // namespace
}  // namespace famenu
