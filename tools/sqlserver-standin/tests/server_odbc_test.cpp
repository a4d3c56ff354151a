// The server with its real engine, through the real driver: logins, text, errors,
// database switches, transactions, faults, the log, and several clients.
#include "server_test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace standin::test {
namespace {

// GO lines split the batches. Inside brackets ]] stands for one ], so the third database is named
// we]ird db. UA_Account gets a row with Chinese text in a varchar and an nvarchar column and a row
// with an empty name and a NULL path; GL_mend gets two rows with bflag 1 and 0, the values later
// tests check after faults and rollbacks.
constexpr const char* kSetupScript = R"(CREATE DATABASE QMSYSTEM
GO
CREATE DATABASE [QMDATA_001_2008]
GO
CREATE DATABASE [we]]ird db]
GO
USE QMSYSTEM
GO
CREATE TABLE UA_Account (cAcc_Id char(3) NOT NULL, cAcc_Name varchar(40) NULL, cAcc_Path nvarchar(100) NULL, iYear int NULL)
INSERT INTO UA_Account VALUES ('001', '示范账套', N'D:\数据\001', 2008)
INSERT INTO UA_Account VALUES ('002', '', NULL, 2009)
GO
USE QMDATA_001_2008
GO
CREATE TABLE GL_mend (iperiod int NOT NULL, bflag int NOT NULL)
INSERT INTO GL_mend VALUES (1, 1)
INSERT INTO GL_mend VALUES (2, 0)
GO
)";

// Each test gets its own server built from the same setup script, so updates and deletes in one
// test never reach another; the script file is written once per suite.
class StandinServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the file name keeps parallel test processes apart.
        scriptFile =
            std::filesystem::temp_directory_path() / ("standin-setup-" + std::to_string(::getpid()) + ".sql");
        // The temporary stream is flushed and closed at the end of this statement, before any
        // server reads the file.
        std::ofstream(scriptFile) << kSetupScript;
    }
    static void TearDownTestSuite() { std::filesystem::remove(scriptFile); }

    void SetUp() override
    {
        ServerOptions options = localOptions();
        // Every test relies on the setup data being in place once start returns.
        options.scripts = {scriptFile};
        server = std::make_unique<Server>(options);
        server->start();
    }

    OdbcConnection& connect(std::string_view database = "master")
    {
        // Connections live in the fixture, so the returned reference stays valid as the vector
        // grows; clients is declared after server, so connections are destroyed before the server.
        auto& client =
            *clients.emplace_back(std::make_unique<OdbcConnection>(connectionTo(*server, database)));
        EXPECT_TRUE(client.connected()) << client.connectOutcome().describe();
        return client;
    }

    // Waits until the server has received a batch of this text; fails the test after ten seconds.
    void awaitBatch(const std::string& sql) const
    {
        // Polls the server's batch list every millisecond until a ten-second deadline; ADD_FAILURE
        // records the failure but lets the test go on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::ranges::count(server->batches(), sql) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the server never received " << sql;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The only cell of a one-row, one-column result.
    static Cell single(const Outcome& outcome)
    {
        EXPECT_TRUE(outcome.succeeded()) << outcome.describe();
        // A missing result set or row gives a placeholder so the comparison fails with a readable
        // value; at(0) throws if the row has no column.
        if (outcome.resultSets.empty() || outcome.resultSets[0].rows.empty())
            return "<no row>";
        return outcome.resultSets[0].rows[0].at(0);
    }

    static std::filesystem::path scriptFile;
    std::unique_ptr<Server> server;
    std::vector<std::unique_ptr<OdbcConnection>> clients;
};

std::filesystem::path StandinServerTest::scriptFile;

struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    const char* database;
    SQLINTEGER expectedNative;  // 0: the login succeeds
    const char* expectedText;   // the current catalog after success, else part of the message
};

void PrintTo(const LoginCase& c, std::ostream* out)
{
    *out << c.name;
}

// Combines the fixture's fresh server with the login table.
class LoginTest : public StandinServerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, SucceedsOrIsRefusedAsSqlServerWould)
{
    const LoginCase& c = GetParam();
    // Built by hand rather than with connectionString, which fixes the user to SA.
    const std::string text = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server->port()) +
                             ";UID=" + c.user + ";PWD={" + c.password + "};DATABASE=" + c.database +
                             ";TDS_Version=7.4;ClientCharset=UTF-8";
    OdbcConnection client(text);

    const Outcome& outcome = client.connectOutcome();
    if (c.expectedNative == 0) {
        ASSERT_TRUE(client.connected()) << outcome.describe();
        EXPECT_EQ(client.currentCatalog(), c.expectedText);
    } else {
        EXPECT_FALSE(client.connected());
        ASSERT_TRUE(outcome.hasNative(c.expectedNative)) << outcome.describe();
        // Every refusal also carries 18456 next to its own number, as the UnknownDatabase row with
        // 4060 shows.
        EXPECT_TRUE(outcome.hasNative(18456)) << outcome.describe();
        // The expected text is only part of describe's output, which also holds the driver's
        // prefix and the SQL state.
        EXPECT_NE(outcome.describe().find(c.expectedText), std::string::npos) << outcome.describe();
    }
}

// SA and sa both log in, the database named at login becomes the current catalog, and an unknown
// one is refused with both numbers.
INSTANTIATE_TEST_SUITE_P(
    Logins, LoginTest,
    ::testing::Values(
        LoginCase{"SaInCapitals", "SA", saPassword, "master", 0, "master"},
        LoginCase{"SaInSmallLetters", "sa", saPassword, "QMSYSTEM", 0, "QMSYSTEM"},
        LoginCase{"WrongPassword", "SA", "wrong", "master", 18456, "Login failed for user 'SA'."},
        LoginCase{"PasswordInOtherCase", "SA", "PA;SS{W0RD", "master", 18456, "Login failed for user 'SA'."},
        LoginCase{"OtherUser", "w7admin", saPassword, "master", 18456, "Login failed for user 'w7admin'."},
        LoginCase{"UnknownDatabase", "SA", saPassword, "NoSuchDb", 4060,
                  "Cannot open database \"NoSuchDb\" requested by the login. The login failed."}),
    [](const auto& row) { return std::string(row.param.name); });

// A Chinese installation: the same numbers, every text in Chinese, as its clients see them.
TEST(ChineseServerTest, EveryMessageKeepsItsNumberAndIsWordedInChinese)
{
    // A server of its own, because only this test changes the message language.
    ServerOptions options = localOptions();
    options.version.language = MessageLanguage::simplifiedChinese;
    Server server(options);
    server.start();

    OdbcConnection refused(connectionString(server.port(), "wrong", "master"));
    EXPECT_FALSE(refused.connected());
    ASSERT_TRUE(refused.connectOutcome().hasNative(18456)) << refused.connectOutcome().describe();
    // The same 18456 as in English, with the Chinese wording.
    EXPECT_NE(refused.connectOutcome().describe().find("用户 'SA' 登录失败。"), std::string::npos)
        << refused.connectOutcome().describe();

    OdbcConnection client(connectionTo(server));
    ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();
    const Outcome missing = client.execute("select * from nosuchtable");
    ASSERT_TRUE(missing.hasNative(208)) << missing.describe();
    EXPECT_NE(missing.describe().find("对象名 'nosuchtable' 无效。"), std::string::npos)
        << missing.describe();
    // The English wording must be absent, not merely joined by the Chinese one.
    EXPECT_EQ(missing.describe().find("Invalid object name"), std::string::npos) << missing.describe();
}

TEST_F(StandinServerTest, ChineseTextNullAndEmptyComeBackAsStored)
{
    OdbcConnection& client = connect("QMSYSTEM");

    const Outcome outcome =
        client.execute("select cAcc_Id, cAcc_Name, cAcc_Path from UA_Account order by cAcc_Id");

    ASSERT_TRUE(outcome.succeeded()) << outcome.describe();
    ASSERT_EQ(outcome.resultSets.size(), 1u);
    // The varchar and nvarchar columns both return the stored Chinese text; the empty name stays
    // an empty string and the NULL path becomes nullopt, so the two stay apart. Each doubled
    // backslash in the literal is one backslash in the stored path.
    EXPECT_EQ(
        outcome.resultSets[0].rows,
        (std::vector<std::vector<Cell>>{{"001", "示范账套", "D:\\数据\\001"}, {"002", "", std::nullopt}}));
    // An N'' literal joined with a varchar column, through a three-part name with the schema left
    // out.
    EXPECT_EQ(
        single(client.execute("select N'中文' + cAcc_Name from QMSYSTEM..UA_Account where cAcc_Id = '001'")),
        "中文示范账套");
}

TEST_F(StandinServerTest, EngineErrorsArriveWithTheirNumberAndText)
{
    OdbcConnection& client = connect();

    const Outcome outcome = client.execute("select * from nosuchtable");

    EXPECT_EQ(outcome.rc, SQL_ERROR);
    // Exactly one diagnostic: the driver adds no second record for the error.
    ASSERT_EQ(outcome.diagnostics.size(), 1u) << outcome.describe();
    EXPECT_EQ(outcome.diagnostics[0].native, 208);
    EXPECT_EQ(outcome.diagnostics[0].state, "42S02");
    // The driver puts [FreeTDS][SQL Server] in front of the server's text.
    EXPECT_EQ(outcome.diagnostics[0].text, "[FreeTDS][SQL Server]Invalid object name 'nosuchtable'.");
    EXPECT_EQ(single(client.execute("select 1")), "1") << "the connection stays usable";
}

TEST_F(StandinServerTest, CurrentCatalogSwitchesDatabasesAndRefusesUnknownOnes)
{
    OdbcConnection& client = connect();

    // setCurrentCatalog reaches the server as a USE batch with the name in brackets and any ]
    // doubled, as the batch list below shows.
    EXPECT_TRUE(client.setCurrentCatalog("QMDATA_001_2008").succeeded());
    EXPECT_EQ(client.currentCatalog(), "QMDATA_001_2008");
    EXPECT_EQ(single(client.execute("select count(*) from GL_mend")), "2");
    EXPECT_TRUE(client.setCurrentCatalog("we]ird db").succeeded());
    EXPECT_EQ(client.currentCatalog(), "we]ird db");

    const Outcome refused = client.setCurrentCatalog("QMDATA_999_2008");
    EXPECT_EQ(refused.rc, SQL_ERROR);
    ASSERT_TRUE(refused.hasNative(911)) << refused.describe();
    EXPECT_NE(refused.describe().find(
                  "Database 'QMDATA_999_2008' does not exist. Make sure that the name is entered correctly."),
              std::string::npos);
    // A refused switch leaves the catalog where it was.
    EXPECT_EQ(client.currentCatalog(), "we]ird db");

    // Every switch travels as a USE batch, the refused one included, while currentCatalog calls
    // add none.
    EXPECT_EQ(server->batches(),
              (std::vector<std::string>{"USE [QMDATA_001_2008]", "select count(*) from GL_mend",
                                        "USE [we]]ird db]", "USE [QMDATA_999_2008]"}));
}

TEST_F(StandinServerTest, UseInsideABatchMovesTheCatalogToo)
{
    OdbcConnection& client = connect();
    // A USE inside an executed batch moves the catalog the driver reports, not only the server's
    // own state.
    EXPECT_EQ(single(client.execute("use QMSYSTEM; select count(*) from UA_Account")), "2");
    EXPECT_EQ(client.currentCatalog(), "QMSYSTEM");
}

// Autocommit off, then updates in two databases that roll back together or commit together.
TEST_F(StandinServerTest, TransactionsSpanTwoDatabases)
{
    OdbcConnection& client = connect();
    // Two statements in one batch changing rows in two databases.
    const char* update =
        "update QMSYSTEM..UA_Account set iYear = 2010 where cAcc_Id = '001'; "
        "update QMDATA_001_2008..GL_mend set bflag = 5 where iperiod = 2";
    // Gives both values as "iYear/bflag"; the setup rows give "2008/0".
    auto check = [](OdbcConnection& connection) {
        return *single(connection.execute("select iYear from QMSYSTEM..UA_Account where cAcc_Id = '001'")) +
               "/" +
               *single(connection.execute("select bflag from QMDATA_001_2008..GL_mend where iperiod = 2"));
    };

    ASSERT_TRUE(client.setAutocommit(false).succeeded());
    EXPECT_TRUE(client.execute(update).succeeded());
    // Before the rollback, the same connection already sees its own changes.
    EXPECT_EQ(check(client), "2010/5");
    ASSERT_TRUE(client.endTransaction(false).succeeded());
    // One rollback undoes the updates in both databases together.
    EXPECT_EQ(check(client), "2008/0");

    EXPECT_TRUE(client.execute(update).succeeded());
    ASSERT_TRUE(client.endTransaction(true).succeeded());
    ASSERT_TRUE(client.setAutocommit(true).succeeded());
    // A fresh connection sees the committed values, so the commit reached the server and not only
    // this session.
    EXPECT_EQ(check(connect()), "2010/5");
}

// What a TDS 7.1 client sends as text for the same calls.
TEST_F(StandinServerTest, TransactionBatchesOfOlderClientsWork)
{
    OdbcConnection& client = connect("QMDATA_001_2008");
    const char* update = "update GL_mend set bflag = 7 where iperiod = 1";
    const char* check = "select bflag from GL_mend where iperiod = 1";

    // BEGIN TRANSACTION returns no result, which the client reports as SQL_NO_DATA.
    EXPECT_EQ(client.execute("BEGIN TRANSACTION").rc, SQL_NO_DATA);
    EXPECT_TRUE(client.execute(update).succeeded());
    // The ROLLBACK undoes the update and the BEGIN TRANSACTION after it opens a transaction again
    // for the next update.
    client.execute("IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION");
    // 1 is the setup value, so the rollback took effect.
    EXPECT_EQ(single(client.execute(check)), "1");
    EXPECT_TRUE(client.execute(update).succeeded());
    client.execute("IF @@TRANCOUNT > 0 COMMIT BEGIN TRANSACTION");
    // Closes the transaction opened after the commit, so nothing stays open when the clients go
    // away.
    client.execute("IF @@TRANCOUNT > 0 ROLLBACK");
    // A second connection reads 7, so the commit reached the server.
    EXPECT_EQ(single(connect("QMDATA_001_2008").execute(check)), "7");
}

TEST_F(StandinServerTest, DisconnectRollsBackTheOpenTransaction)
{
    {
        // Opened in its own scope so the destructor disconnects with the delete still uncommitted.
        OdbcConnection client(connectionTo(*server, "QMDATA_001_2008"));
        ASSERT_TRUE(client.setAutocommit(false).succeeded());
        ASSERT_TRUE(client.execute("delete from GL_mend").succeeded());
    }
    // Both setup rows are back after the disconnect.
    EXPECT_EQ(single(connect("QMDATA_001_2008").execute("select count(*) from GL_mend")), "2");
}

TEST_F(StandinServerTest, FailureRuleAnswersWithItsErrorInsteadOfRunning)
{
    // The rule matches batch text with a regular expression and answers with the given error
    // instead of running the batch.
    server->failWhen(R"(update\s+GL_mend)",
                     {547, 0, 16, "The UPDATE statement conflicted with the FOREIGN KEY constraint."});
    OdbcConnection& client = connect("QMDATA_001_2008");

    const Outcome outcome = client.execute("update GL_mend set bflag = 9");

    EXPECT_EQ(outcome.rc, SQL_ERROR);
    ASSERT_TRUE(outcome.hasNative(547)) << outcome.describe();
    EXPECT_NE(outcome.describe().find("conflicted with the FOREIGN KEY constraint."), std::string::npos);
    // The update never ran: 1 is still the largest setup value.
    EXPECT_EQ(single(client.execute("select max(bflag) from GL_mend")), "1");
    server->clearFaults();
    // With the rules cleared, the same text runs normally.
    EXPECT_TRUE(client.execute("update GL_mend set bflag = 9").succeeded());
}

TEST_F(StandinServerTest, DropRuleCutsTheConnectionBeforeTheBatchRuns)
{
    // The ^ limits the rule to batches that begin with delete.
    server->dropWhen("^delete");
    OdbcConnection& client = connect("QMDATA_001_2008");

    const Outcome outcome = client.execute("delete from GL_mend");

    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_TRUE(outcome.hasNative(20017)) << outcome.describe();  // unexpected EOF from the server
    // The connection is gone, so the next batch on it fails too.
    EXPECT_FALSE(client.execute("select 1").succeeded());
    // A new connection finds both rows, so the delete never ran.
    EXPECT_EQ(single(connect("QMDATA_001_2008").execute("select count(*) from GL_mend")), "2");
}

TEST_F(StandinServerTest, DelayedReplyEndsWithTheQueryTimeoutAndTheBatchDoesNotRun)
{
    // The reply to any batch holding this text is held back for 30 seconds.
    server->delayWhen("bflag = 3", std::chrono::seconds(30));
    OdbcConnection& client = connect("QMDATA_001_2008");

    // A one-second query time-out, far shorter than the delay.
    const Outcome timedOut = client.execute("update GL_mend set bflag = 3", 1);

    EXPECT_EQ(timedOut.rc, SQL_ERROR);
    ASSERT_FALSE(timedOut.diagnostics.empty());
    // HYT00 is the ODBC state for an expired time-out.
    EXPECT_EQ(timedOut.diagnostics[0].state, "HYT00") << timedOut.describe();
    // 1 also shows that the delayed update never ran.
    EXPECT_EQ(single(client.execute("select max(bflag) from GL_mend")), "1") << "the connection stays usable";
}

TEST_F(StandinServerTest, DelayedReplyArrivesWhenNoTimeoutIsSet)
{
    // With no time-out set, the driver waits out the 300 ms and gets the reply.
    server->delayWhen("select 42", std::chrono::milliseconds(300));
    EXPECT_EQ(single(connect().execute("select 42")), "42");
}

TEST_F(StandinServerTest, LogKeepsTheExactTextsWithConnectionAndDatabase)
{
    // A server of its own, because only this one writes a log file.
    const std::filesystem::path logFile =
        std::filesystem::temp_directory_path() / ("standin-log-" + std::to_string(::getpid()) + ".jsonl");
    ServerOptions options = localOptions();
    options.logFile = logFile;
    Server logged(options);
    logged.start();
    // The first text holds quotes, a carriage return, a newline, a tab, Chinese text and a
    // backslash; the second has leading and trailing spaces. The log must keep both exactly.
    const std::vector<std::string> texts = {"select 'it''s' as \"q\"\r\n\t, N'中文\\' -- end",
                                            "  select 1;  "};
    {
        OdbcConnection first(connectionString(logged.port(), saPassword, "master"));
        for (const auto& text : texts)
            first.execute(text);
        // setAutocommit(false) is logged as begin, endTransaction(true) as commit, and switching
        // autocommit back on as rollback, as the expected lines show.
        first.setAutocommit(false);
        first.endTransaction(true);
        first.setAutocommit(true);
    }
    OdbcConnection second(connectionString(logged.port(), saPassword, "master"));
    second.execute("select 2");

    std::vector<std::string> lines;
    {
        std::ifstream in(logFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::filesystem::remove(logFile);

    // batches() holds the SQL texts only; transaction requests appear in requests() alone.
    EXPECT_EQ(logged.batches(), (std::vector<std::string>{texts[0], texts[1], "select 2"}));
    const auto requests = logged.requests();
    // Six requests: two texts, begin, commit, rollback, and the second connection's batch.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[2].tm, "begin");
    // The second connection gets the next connection number.
    EXPECT_EQ(requests[5].connection, requests[0].connection + 1);
    const std::string first = std::to_string(requests[0].connection);
    // One JSON object per line with keys in a fixed order; quotes, control characters and
    // backslashes are escaped, Chinese text is written as it is.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"conn":)" + first +
                             R"(,"db":"master","sql":"select 'it''s' as \"q\"\r\n\t, N'中文\\' -- end"})",
                         R"({"conn":)" + first + R"(,"db":"master","sql":"  select 1;  "})",
                         R"({"conn":)" + first + R"(,"db":"master","tm":"begin"})",
                         R"({"conn":)" + first + R"(,"db":"master","tm":"commit"})",
                         R"({"conn":)" + first + R"(,"db":"master","tm":"rollback"})",
                         R"({"conn":)" + std::to_string(requests[0].connection + 1) +
                             R"(,"db":"master","sql":"select 2"})"}));
    // clearLog also empties the in-memory request list.
    logged.clearLog();
    EXPECT_TRUE(logged.requests().empty());
}

TEST_F(StandinServerTest, LogRecordsTheDatabaseCurrentWhenTheBatchArrived)
{
    OdbcConnection& client = connect();
    // The switch arrives as a USE batch while master is current, so it is logged under master and
    // the select after it under QMSYSTEM.
    client.setCurrentCatalog("QMSYSTEM");
    client.execute("select 1");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].database, "master");
    EXPECT_EQ(requests[1].database, "QMSYSTEM");
}

// One client waits on a slow reply while another is served.
TEST_F(StandinServerTest, ClientsAreServedAtTheSameTime)
{
    // Any batch holding slow waits three seconds for its reply.
    server->delayWhen("slow", std::chrono::seconds(3));
    OdbcConnection& slow = connect();
    OdbcConnection& quick = connect("QMSYSTEM");
    std::atomic<bool> slowDone = false;
    // The slow query runs on its own thread; slowDone tells whether it finished before the quick
    // reply came back.
    auto slowReply = std::async(std::launch::async, [&] {
        auto outcome = slow.execute("select 'slow'");
        slowDone = true;
        return outcome;
    });
    // Without this wait the quick query could reach the server first and prove nothing.
    awaitBatch("select 'slow'");

    EXPECT_EQ(single(quick.execute("select count(*) from UA_Account")), "2");
    // The slow reply is still pending after the quick one returned, so the server did not serve
    // them one at a time.
    EXPECT_FALSE(slowDone) << "the quick client waited for the slow one";
    EXPECT_EQ(single(slowReply.get()), "slow");
}

TEST_F(StandinServerTest, ManyClientsOneAfterAnother)
{
    // Twenty connections in turn, each closed by its destructor before the next one opens.
    for (int i = 0; i < 20; ++i) {
        OdbcConnection client(connectionTo(*server));
        ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();
        EXPECT_EQ(single(client.execute("select " + std::to_string(i))), std::to_string(i));
    }
}

// One client owns the engine inside its transaction, a second waits for it, a third
// waits on a delayed reply: stop() must still end them all.
TEST_F(StandinServerTest, StopEndsBusyAndWaitingConnections)
{
    // Sixty seconds, far longer than the test should take, so only stop() can end this reply.
    server->delayWhen("delayed", std::chrono::seconds(60));
    OdbcConnection& owner = connect("QMDATA_001_2008");
    ASSERT_TRUE(owner.setAutocommit(false).succeeded());
    // The uncommitted update keeps the owner's transaction open.
    ASSERT_TRUE(owner.execute("update GL_mend set bflag = 4").succeeded());
    OdbcConnection& waiting = connect("QMDATA_001_2008");
    OdbcConnection& delayed = connect();
    auto waitingReply =
        std::async(std::launch::async, [&] { return waiting.execute("select count(*) from GL_mend"); });
    auto delayedReply = std::async(std::launch::async, [&] { return delayed.execute("select 'delayed'"); });
    // Both batches must have reached the server, so stop meets them in progress.
    awaitBatch("select count(*) from GL_mend");
    awaitBatch("select 'delayed'");

    server->stop();

    // Each waiting or delayed reply ends in failure instead of hanging, and the owner's connection
    // is closed as well.
    EXPECT_FALSE(waitingReply.get().succeeded());
    EXPECT_FALSE(delayedReply.get().succeeded());
    EXPECT_FALSE(owner.execute("select 1").succeeded());
}

TEST_F(StandinServerTest, ProceduresTheDriversSendAreAnsweredWithoutHarm)
{
    OdbcConnection& client = connect();
    const Outcome call = client.execute("{call sp_who(1)}");  // goes out as an RPC
    EXPECT_EQ(call.rc, SQL_ERROR);
    // The call fails with native error 2812 while the connection survives.
    EXPECT_TRUE(call.hasNative(2812)) << call.describe();
    const Outcome typeInfo = client.execute("sp_datatype_info_100 11");
    // This procedure call brings back no result, reported as SQL_NO_DATA.
    EXPECT_EQ(typeInfo.rc, SQL_NO_DATA) << typeInfo.describe();
    // A plain query afterwards shows neither call left the connection broken.
    EXPECT_EQ(single(client.execute("select 3")), "3");
}

}  // namespace
}  // namespace standin::test
