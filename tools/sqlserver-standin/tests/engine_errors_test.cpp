// What the engine does not understand or cannot find ends in SQL Server's error for
// it, never in a crash and never in a silent success; an error stops the batch.
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

constexpr std::string_view kFixture = R"(
CREATE DATABASE Shop
GO
USE Shop
CREATE TABLE Item (id int NOT NULL, name nvarchar(20) NULL, qty int NULL)
INSERT INTO Item VALUES (1, N'pen', 3)
)";

struct ErrorCase {
    std::string sql;
    std::int32_t number;
    std::uint8_t severity;
    std::string text;  // empty: not compared
};

const ErrorCase kCases[] = {
    {"SELECT * FROM", 102, 15, "Incorrect syntax near 'FROM'."},
    {"SELECT id FROM Item WHERE id = = 1", 102, 15, "Incorrect syntax near '='."},
    {"SELECT id FROM Item GROUP BY id", 102, 15, "Incorrect syntax near 'GROUP'."},
    {"SELEC id FROM Item", 102, 15, "Incorrect syntax near 'SELEC'."},
    {"SELECT 1 = 1 FROM Item", 102, 15, "Incorrect syntax near '='."},
    {"SELECT 'pen FROM Item", 105, 15, "Unclosed quotation mark after the character string 'pen FROM Item'."},
    {"SELECT id FROM Goods", 208, 16, "Invalid object name 'Goods'."},
    {"SELECT id FROM Shop..Goods", 208, 16, "Invalid object name 'Shop..Goods'."},
    {"SELECT id FROM sales.Item", 208, 16, "Invalid object name 'sales.Item'."},
    {"UPDATE [Goods] SET id = 1", 208, 16, "Invalid object name 'Goods'."},
    {"SELECT price FROM Item", 207, 16, "Invalid column name 'price'."},
    {"UPDATE Item SET price = 1", 207, 16, "Invalid column name 'price'."},
    {"INSERT INTO Item (id, price) VALUES (1, 2)", 207, 16, "Invalid column name 'price'."},
    {"SELECT id FROM Warehouse..Item", 911, 16,
     "Database 'Warehouse' does not exist. Make sure that the name is entered correctly."},
    {"USE [Ware]]house]", 911, 16,
     "Database 'Ware]house' does not exist. Make sure that the name is entered correctly."},
    {"SELECT id FROM Item WHERE qty", 4145, 15, ""},
    {"SELECT MAX(qty), name FROM Item", 8120, 16,
     "Column 'Item.name' is invalid in the select list because it is not contained in either an aggregate "
     "function or the GROUP BY clause."},
    {"SELECT id FROM Item ORDER BY MAX(qty)", 8120, 16, ""},
    {"SELECT id FROM Item WHERE MAX(qty) = 1", 147, 15, ""},
    {"SELECT LEN(name) FROM Item", 195, 15, "'LEN' is not a recognized built-in function name."},
    {"INSERT INTO Item (id, name) VALUES (1)", 109, 15, ""},
    {"INSERT INTO Item VALUES (1, N'a')", 213, 16, ""},
    {"INSERT INTO Item (name) VALUES (N'a')", 515, 16,
     "Cannot insert the value NULL into column 'id', table 'Shop.dbo.Item'; column does not allow nulls. "
     "INSERT fails."},
    {"CREATE TABLE item (x int)", 2714, 16, "There is already an object named 'item' in the database."},
    {"CREATE TABLE t (x money)", 2715, 16, ""},
    {"CREATE DATABASE shop", 1801, 16, "Database 'shop' already exists. Choose a different database name."},
    {"SELECT qty / 0 FROM Item", 8134, 16, "Divide by zero error encountered."},
    {"SET NOCOUNT ON", 195, 15, "'NOCOUNT' is not a recognized SET option."},
    {"SELECT id FROM Item WHERE name = 1", 245, 16,
     "Conversion failed when converting the nvarchar value 'pen' to data type int."},
    {"DROP DATABASE Shop", 3702, 16, "Cannot drop database \"Shop\" because it is currently in use."},
    {"DROP DATABASE master", 3708, 16, ""},
    {"SELECT 1 /* never closed", 113, 15, ""},
    {"SELECT id FROM Item WITH (UPDLOCK, FASTEST)", 321, 15,
     "FASTEST is not a recognized table hints option."},
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.sql;
}

class ErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, ReportsSqlServersError)
{
    auto engine = makeSqliteEngine();
    runScriptOk(*engine, kFixture);
    auto session = engine->openSession("Shop");
    const ErrorCase& c = GetParam();

    const BatchResult result = session->execute(c.sql);
    ASSERT_TRUE(result.error) << c.sql;
    EXPECT_EQ(result.error->number, c.number) << result.error->text;
    EXPECT_EQ(result.error->severity, c.severity);
    if (!c.text.empty()) {
        EXPECT_EQ(result.error->text, c.text);
    }
    EXPECT_EQ(query(*session, "SELECT id, name, qty FROM Item"), (Rows{{"1", "'pen'", "3"}}));
}

INSTANTIATE_TEST_SUITE_P(Engine, ErrorTest, ::testing::ValuesIn(kCases));

class BatchErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runScriptOk(*engine_, kFixture);
        session_ = engine_->openSession("Shop");
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
    std::unique_ptr<Session> session_;
};

TEST_F(BatchErrorTest, ASyntaxErrorAnywhereRunsNothingOfTheBatch)
{
    const BatchResult result = session_->execute("INSERT INTO Item VALUES (2, N'ink', 1)\nSELECT FROM Item");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 102);
    EXPECT_TRUE(result.statements.empty());
    EXPECT_EQ(query(*session_, "SELECT COUNT(*) FROM Item"), (Rows{{"1"}}));
}

TEST_F(BatchErrorTest, ARuntimeErrorStopsTheBatchAfterTheStatementsBeforeIt)
{
    const BatchResult result = session_->execute(
        "INSERT INTO Item VALUES (2, N'ink', 1); SELECT id FROM Nowhere; INSERT INTO Item VALUES (3, N'cap', "
        "1)");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 208);
    ASSERT_EQ(result.statements.size(), 1u);
    EXPECT_EQ(result.statements.front().rowCount, 1);
    EXPECT_EQ(query(*session_, "SELECT id FROM Item ORDER BY id"), (Rows{{"1"}, {"2"}}));
}

TEST_F(BatchErrorTest, UseDatabaseRefusesAnUnknownNameAndKeepsTheCurrentOne)
{
    const auto error = session_->useDatabase("Nowhere");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 911);
    EXPECT_EQ(error->severity, 16);
    EXPECT_EQ(error->text,
              "Database 'Nowhere' does not exist. Make sure that the name is entered correctly.");
    EXPECT_EQ(session_->currentDatabase(), "Shop");
}

TEST_F(BatchErrorTest, UseReportsTheDatabaseAsCreated)
{
    const BatchResult result = session_->execute("USE [MASTER]\nUSE shop");
    ASSERT_FALSE(result.error) << describe(result.error);
    EXPECT_EQ(result.databaseChangedTo, "Shop");
    ASSERT_EQ(result.statements.size(), 2u);
    EXPECT_FALSE(result.statements.front().rowCount);
    EXPECT_FALSE(result.statements.front().columns);
    EXPECT_EQ(session_->currentDatabase(), "Shop");
}

TEST_F(BatchErrorTest, DeeplyNestedTextIsRefusedNotACrash)
{
    const std::string nested = "SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')');
    const BatchResult result = session_->execute(nested);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 191);
}

TEST_F(BatchErrorTest, AStatementOverTwoDatabasesIsRefused)
{
    runScriptOk(*engine_,
                "CREATE DATABASE Other\nGO\nUSE Other\nCREATE TABLE Item (id int NOT NULL, name nvarchar(20) "
                "NULL, qty int NULL)");
    const BatchResult result = session_->execute("INSERT INTO Item SELECT id, name, qty FROM Other..Item");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 40515);
}

}  // namespace
}  // namespace standin::testing
