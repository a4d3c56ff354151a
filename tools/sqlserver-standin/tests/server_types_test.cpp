// What the server puts on the wire for each column type, read back through the real
// driver: the scripted engine hands over exact columns and values.
#include "server_test_support.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

// rowCount is taken from the number of rows, so a single-row table reports 1.
StatementResult resultSet(std::vector<ColumnInfo> columns, std::vector<std::vector<SqlValue>> rows)
{
    StatementResult statement;
    statement.columns = std::move(columns);
    statement.rowCount = static_cast<std::int64_t>(rows.size());
    statement.rows = std::move(rows);
    return statement;
}

// Leaves infos and error empty, so the batch succeeds unless a test sets them afterwards.
BatchResult batchOf(std::vector<StatementResult> statements)
{
    BatchResult result;
    result.statements = std::move(statements);
    return result;
}

class ScriptedServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is kept before ownership moves into the server. It stays valid for as
        // long as the fixture's server lives.
        auto owned = std::make_unique<ScriptedEngine>();
        engine = owned.get();
        server = std::make_unique<Server>(localOptions(), std::move(owned));
        server->start();
    }

    ScriptedEngine* engine = nullptr;
    std::unique_ptr<Server> server;
};

// expected is the cell as the driver hands it back to the client, with nullopt for SQL NULL.
// odbcType is the SQL type the driver reports for the column.
struct TypeCase {
    const char* name;
    ColumnInfo column;
    SqlValue value;
    Cell expected;
    SQLSMALLINT odbcType;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ColumnTypeTest : public ScriptedServerTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ColumnTypeTest, ValueComesBackThroughTheDriver)
{
    const TypeCase& c = GetParam();
    // The same query text is answered with a one-column, one-row result built from the case.
    engine->answer("select value", batchOf({resultSet({c.column}, {{c.value}})}));
    OdbcConnection client(connectionTo(*server));
    ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();

    const Outcome outcome = client.execute("select value");

    ASSERT_TRUE(outcome.succeeded()) << outcome.describe();
    ASSERT_EQ(outcome.resultSets.size(), 1u);
    EXPECT_EQ(outcome.resultSets[0].types.at(0), c.odbcType);
    ASSERT_EQ(outcome.resultSets[0].rows.size(), 1u);
    EXPECT_EQ(outcome.resultSets[0].rows[0].at(0), c.expected);
}

const std::string kLongAnsi(9000, 'x');
std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Several cases pin conversions on the server side. An Int holding 5000000000 is reported as
// SQL_BIGINT. SmallInt and TinyInt come back as SQL_INTEGER. DateTime .789 becomes .790. VarChar
// turns an emoji it cannot encode into '?'. Declared lengths do not truncate values. Char 6 pads
// "中a" with three spaces, because 中 takes two bytes and a takes one. NChar 4 pads in characters.
// The two Beyond8000 cases each carry 9000 bytes: 9000 ANSI x's, or 4500 two-byte UTF-16
// characters.
INSTANTIATE_TEST_SUITE_P(
    Types, ColumnTypeTest,
    ::testing::Values(
        TypeCase{"Int", {"c", SqlType::Int}, std::int64_t{42}, "42", SQL_INTEGER},
        TypeCase{"IntFromText", {"c", SqlType::Int}, std::string("17"), "17", SQL_INTEGER},
        TypeCase{"IntBeyond32Bits", {"c", SqlType::Int}, std::int64_t{5000000000}, "5000000000", SQL_BIGINT},
        TypeCase{"SmallInt", {"c", SqlType::SmallInt}, std::int64_t{-7}, "-7", SQL_INTEGER},
        TypeCase{"TinyInt", {"c", SqlType::TinyInt}, std::int64_t{255}, "255", SQL_INTEGER},
        TypeCase{"BigInt", {"c", SqlType::BigInt}, std::int64_t{-9000000000}, "-9000000000", SQL_BIGINT},
        TypeCase{"IntNull", {"c", SqlType::Int}, std::monostate{}, std::nullopt, SQL_INTEGER},
        TypeCase{"Bit", {"c", SqlType::Bit}, std::int64_t{1}, "1", SQL_BIT},
        TypeCase{"BitNull", {"c", SqlType::Bit}, std::monostate{}, std::nullopt, SQL_BIT},
        TypeCase{"Float", {"c", SqlType::Float}, 2.5, "2.5", SQL_DOUBLE},
        TypeCase{"FloatFromInteger", {"c", SqlType::Float}, std::int64_t{3}, "3", SQL_DOUBLE},
        TypeCase{"DateTime",
                 {"c", SqlType::DateTime},
                 std::string("2008-03-31 12:34:56.789"),
                 "2008-03-31 12:34:56.790",
                 SQL_TYPE_TIMESTAMP},
        TypeCase{"DateOnly",
                 {"c", SqlType::DateTime},
                 std::string("1899-12-31"),
                 "1899-12-31 00:00:00.000",
                 SQL_TYPE_TIMESTAMP},
        TypeCase{
            "DateTimeNull", {"c", SqlType::DateTime}, std::monostate{}, std::nullopt, SQL_TYPE_TIMESTAMP},
        TypeCase{"NVarChar",
                 {"c", SqlType::NVarChar, 20},
                 std::string("固定资产 é😀"),
                 "固定资产 é😀",
                 SQL_WVARCHAR},
        TypeCase{"NVarCharEmpty", {"c", SqlType::NVarChar, 20}, std::string(), "", SQL_WVARCHAR},
        TypeCase{"NVarCharNull", {"c", SqlType::NVarChar, 20}, std::monostate{}, std::nullopt, SQL_WVARCHAR},
        TypeCase{
            "VarCharChinese", {"c", SqlType::VarChar, 20}, std::string("中文abc"), "中文abc", SQL_VARCHAR},
        TypeCase{"VarCharEmpty", {"c", SqlType::VarChar, 20}, std::string(), "", SQL_VARCHAR},
        TypeCase{"VarCharNull", {"c", SqlType::VarChar, 20}, std::monostate{}, std::nullopt, SQL_VARCHAR},
        TypeCase{"VarCharOutsideGbk", {"c", SqlType::VarChar, 20}, std::string("a😀b"), "a?b", SQL_VARCHAR},
        TypeCase{"VarCharLongerThanDeclared",
                 {"c", SqlType::VarChar, 2},
                 std::string("abcdef"),
                 "abcdef",
                 SQL_VARCHAR},
        TypeCase{"VarCharFromNumber", {"c", SqlType::VarChar, 20}, std::int64_t{2008}, "2008", SQL_VARCHAR},
        TypeCase{"CharPaddedInBytes", {"c", SqlType::Char, 6}, std::string("中a"), "中a   ", SQL_CHAR},
        TypeCase{"NCharPadded", {"c", SqlType::NChar, 4}, std::string("ab"), "ab  ", SQL_WCHAR},
        TypeCase{"VarCharBeyond8000Bytes", {"c", SqlType::VarChar, 50}, kLongAnsi, kLongAnsi, SQL_VARCHAR},
        TypeCase{"NVarCharBeyond8000Bytes",
                 {"c", SqlType::NVarChar, 50},
                 repeated("资", 4500),
                 repeated("资", 4500),
                 SQL_WVARCHAR},
        TypeCase{"MaxTypeEmpty", {"c", SqlType::VarChar, 9000}, std::string(), "", SQL_VARCHAR},
        TypeCase{
            "MaxTypeNull", {"c", SqlType::NVarChar, 9000}, std::monostate{}, std::nullopt, SQL_WVARCHAR}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScriptedServerTest, SeveralResultsCountsAndMessagesArriveInOrder)
{
    // The middle statement has no columns, so it yields only a row count of 3 and no result set.
    // That is why two result sets arrive from three statements.
    BatchResult result = batchOf(
        {resultSet({{"a", SqlType::Int}, {"b", SqlType::NVarChar, 10}},
                   {{std::int64_t{1}, std::string("一")}, {std::int64_t{2}, std::monostate{}}}),
         StatementResult{std::nullopt, {}, 3}, resultSet({{"", SqlType::VarChar, 5}}, {{std::string("z")}})});
    // An informational message at severity 0 should turn the return code into
    // SQL_SUCCESS_WITH_INFO rather than an error.
    result.infos.push_back({50000, 1, 0, "note from the batch"});
    engine->answer("batch", result);
    OdbcConnection client(connectionTo(*server));
    ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();

    const Outcome outcome = client.execute("batch");

    ASSERT_EQ(outcome.rc, SQL_SUCCESS_WITH_INFO) << outcome.describe();
    EXPECT_TRUE(outcome.hasNative(50000));
    ASSERT_EQ(outcome.resultSets.size(), 2u);
    // The NVarChar NULL in the second row must arrive as nullopt and not as an empty string.
    EXPECT_EQ(outcome.resultSets[0].rows, (std::vector<std::vector<Cell>>{{"1", "一"}, {"2", std::nullopt}}));
    // The last result set has a column with an empty name, and it must still be delivered.
    EXPECT_EQ(outcome.resultSets[1].rows, (std::vector<std::vector<Cell>>{{"z"}}));
    EXPECT_EQ(outcome.rowCounts, (std::vector<SQLLEN>{3}));
}

TEST_F(ScriptedServerTest, ErrorAfterAResultSetKeepsTheRowsAndReportsTheError)
{
    BatchResult result = batchOf({resultSet({{"a", SqlType::Int}}, {{std::int64_t{5}}})});
    // The error follows a result set that was already produced. The client should keep those rows
    // and report the error after them.
    result.error = ServerMessage{8134, 1, 16, "Divide by zero error encountered."};
    engine->answer("select 5; select 1/0", result);
    OdbcConnection client(connectionTo(*server));

    const Outcome outcome = client.execute("select 5; select 1/0");

    // SQL_ERROR is expected here even though one result set came through first.
    EXPECT_EQ(outcome.rc, SQL_ERROR) << outcome.describe();
    ASSERT_EQ(outcome.resultSets.size(), 1u);
    EXPECT_EQ(outcome.resultSets[0].rows, (std::vector<std::vector<Cell>>{{"5"}}));
    ASSERT_TRUE(outcome.hasNative(8134)) << outcome.describe();
}

// Replies cut into the smallest packets a client may negotiate, rows across their edges.
TEST_F(ScriptedServerTest, SmallNegotiatedPacketsCarryLongRowsAndRequests)
{
    std::vector<ColumnInfo> columns;
    std::vector<SqlValue> row;
    // Forty NVarChar columns of 50 characters each, filled with letters cycling through a to z.
    // Column 39 therefore holds 'a' + 13, which is 'n'.
    for (int i = 0; i < 40; ++i) {
        columns.push_back({"column" + std::to_string(i), SqlType::NVarChar, 100});
        row.emplace_back(std::string(50, static_cast<char>('a' + i % 26)));
    }
    columns.push_back({"long", SqlType::VarChar, 10});
    row.emplace_back(kLongAnsi);
    // More than 6000 characters of UTF-16 request text cannot fit in one 512-byte packet, so the
    // request arrives split across many packets.
    const std::string longRequest = "select /*" + std::string(6000, '-') + "*/ 1";
    engine->answer(longRequest, batchOf({resultSet(columns, {row, row})}));
    // PacketSize=512 asks for the smallest packets, so each row of about 13000 bytes spans many
    // packet edges.
    OdbcConnection client(connectionTo(*server) + ";PacketSize=512");
    ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();

    const Outcome outcome = client.execute(longRequest);

    ASSERT_TRUE(outcome.succeeded()) << outcome.describe();
    ASSERT_EQ(outcome.resultSets.at(0).rows.size(), 2u);
    // Checks the last NVarChar column and the 9000-byte VarChar column of the second row. Both are
    // cut at packet edges.
    EXPECT_EQ(outcome.resultSets[0].rows[1][39], std::string(50, 'n'));
    EXPECT_EQ(outcome.resultSets[0].rows[1][40], kLongAnsi);
}

// At TDS 7.4 autocommit and SQLEndTran become transaction manager requests.
TEST_F(ScriptedServerTest, TransactionRequestsReachTheSessionAndTheLog)
{
    OdbcConnection client(connectionTo(*server));
    ASSERT_TRUE(client.connected()) << client.connectOutcome().describe();

    EXPECT_TRUE(client.setAutocommit(false).succeeded());
    EXPECT_TRUE(client.endTransaction(true).succeeded());
    EXPECT_TRUE(client.endTransaction(false).succeeded());
    EXPECT_TRUE(client.setAutocommit(true).succeeded());

    // The session sees six calls, but the log below holds only the four requests the client sent.
    // The two extra begins, after the commit and after the first rollback, have no request of
    // their own.
    EXPECT_EQ(engine->transactionCalls(),
              (std::vector<std::string>{"begin", "commit", "begin", "rollback", "begin", "rollback"}));
    std::vector<std::string> logged;
    for (const auto& request : server->requests())
        logged.push_back(request.tm);
    // Collects the transaction-manager field of every logged request, in order.
    EXPECT_EQ(logged, (std::vector<std::string>{"begin", "commit", "rollback", "rollback"}));
}

TEST_F(ScriptedServerTest, DisconnectRollsBackAnOpenTransaction)
{
    {
        OdbcConnection client(connectionTo(*server));
        ASSERT_TRUE(client.setAutocommit(false).succeeded());
    }
    // The server notices the closed socket on its own thread.
    for (int i = 0; i < 200 && engine->transactionCalls().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Polling allows up to 200 × 25 ms, or 5 s, for the server thread to roll back after the
    // socket closes. It stops early once two calls are seen.
    EXPECT_EQ(engine->transactionCalls(), (std::vector<std::string>{"begin", "rollback"}));
}

}  // namespace
}  // namespace standin::test
