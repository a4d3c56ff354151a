// With a data directory each database is a file there, and a new engine on the same
// directory finds what the last one committed.
#include "engine_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace standin::testing {
namespace {

class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        directory_ = std::filesystem::temp_directory_path() /
                     ("standin-engine-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(directory_);
    }

    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

TEST_F(DataDirectoryTest, CommittedDataOutlivesTheEngine)
{
    {
        auto engine = makeSqliteEngine(directory_);
        runScriptOk(*engine, R"(
CREATE DATABASE Shop
GO
USE Shop
CREATE TABLE Item (id int NOT NULL, code char(4) NULL, name nvarchar(20) NULL)
INSERT INTO Item VALUES (1, 'a', N'笔')
)");
        auto session = engine->openSession("Shop");
        session->beginTransaction();
        runOk(*session, "INSERT INTO Item VALUES (2, 'b', N'墨')");
        // The engine goes away with the transaction open: it must not be kept.
    }
    EXPECT_TRUE(std::filesystem::exists(directory_ / "Shop.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(directory_ / "master.sqlite"));

    auto engine = makeSqliteEngine(directory_);
    auto session = engine->openSession("master");
    ASSERT_FALSE(session->useDatabase("SHOP"));
    EXPECT_EQ(session->currentDatabase(), "Shop");
    // The catalog is read back from the file: char(4) still pads and compares as text.
    const StatementResult result = runOk(*session, "SELECT id, code, name FROM item WHERE CODE = 'A'");
    EXPECT_EQ(show(result), (Rows{{"1", "'a   '", "'笔'"}}));
    ASSERT_TRUE(result.columns);
    EXPECT_EQ((*result.columns)[1].type, SqlType::Char);
    EXPECT_EQ((*result.columns)[1].length, 4);
}

TEST_F(DataDirectoryTest, DroppingADatabaseRemovesItsFile)
{
    auto engine = makeSqliteEngine(directory_);
    runScriptOk(*engine, "CREATE DATABASE Temp\nGO\nIF DB_ID('Temp') IS NOT NULL DROP DATABASE Temp");
    EXPECT_FALSE(std::filesystem::exists(directory_ / "Temp.sqlite"));
    auto session = engine->openSession();
    EXPECT_TRUE(session->useDatabase("Temp"));
    // The guard skips the drop when the database is gone.
    runScriptOk(*engine, "IF DB_ID('Temp') IS NOT NULL DROP DATABASE Temp");
}

TEST_F(DataDirectoryTest, ANameThatWouldLeaveTheDirectoryIsRefused)
{
    auto engine = makeSqliteEngine(directory_);
    auto session = engine->openSession();
    const BatchResult result = session->execute("CREATE DATABASE [../outside]");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 5170);
    EXPECT_FALSE(std::filesystem::exists(directory_.parent_path() / "outside.sqlite"));
}

}  // namespace
}  // namespace standin::testing
