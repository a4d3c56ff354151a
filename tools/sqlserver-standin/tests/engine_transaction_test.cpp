// A transaction spans every database its session touches: rollback undoes all of
// them, commit keeps all of them, and no other session sees or changes anything
// in between.
#include "engine_test_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace standin::testing {
namespace {

constexpr std::string_view kFixture = R"(
CREATE DATABASE Sys
GO
CREATE DATABASE Books
GO
USE Sys
CREATE TABLE Sub (id char(3) NOT NULL, month tinyint NULL)
INSERT INTO Sub VALUES ('001', 2)
GO
USE Books
CREATE TABLE Info (name varchar(20) NOT NULL, value nvarchar(20) NULL)
INSERT INTO Info VALUES ('period', N'2')
)";

// The repair's shape: one statement into the system database, one into the books.
constexpr std::string_view kChangeBoth =
    "update Sys..Sub set month=4where id=001\nupdate Info set value=4 WHERE name='period'";

// Takes the first rows by value so it can append the second ones to that copy and return it,
// leaving the caller's rows unchanged; the first rows come first in the result.
Rows joined(Rows first, const Rows& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The shapes state() returns: the month from Sys..Sub, then the value from Books..Info, which Rows
// shows in quotes.
const Rows kBefore = {{"2"}, {"'2'"}};
const Rows kAfter = {{"4"}, {"'4'"}};

class TransactionTest : public ::testing::Test {
protected:
    // The working session opens in Books so that the unqualified Info of kChangeBoth resolves
    // there, while Sub is reached as Sys..Sub. The observer sits in master and reads both tables
    // only by qualified names.
    void SetUp() override
    {
        runScriptOk(*engine_, kFixture);
        session_ = engine_->openSession("Books");
        observer_ = engine_->openSession("master");
    }

    // Reads through the observer, so the result is what a second session sees, not what the
    // working session sees.
    Rows state()
    {
        return joined(query(*observer_, "SELECT month FROM Sys..Sub"),
                      query(*observer_, "SELECT value FROM Books..Info"));
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
    std::unique_ptr<Session> session_;
    std::unique_ptr<Session> observer_;
};

TEST_F(TransactionTest, RollbackRestoresEveryDatabaseTouched)
{
    session_->beginTransaction();
    EXPECT_TRUE(session_->inTransaction());
    runOk(*session_, kChangeBoth);
    EXPECT_EQ(query(*session_, "SELECT month FROM Sys..Sub"), (Rows{{"4"}}));
    session_->rollback();
    EXPECT_FALSE(session_->inTransaction());
    EXPECT_EQ(state(), kBefore);
}

TEST_F(TransactionTest, CommitKeepsEveryDatabaseTouched)
{
    session_->beginTransaction();
    runOk(*session_, kChangeBoth);
    session_->commit();
    EXPECT_EQ(state(), kAfter);
}

TEST_F(TransactionTest, WithoutATransactionEachStatementStands)
{
    runOk(*session_, kChangeBoth);
    // With no transaction open, each statement has already stood on its own, so this rollback has
    // nothing to undo and kAfter remains.
    session_->rollback();
    EXPECT_EQ(state(), kAfter);
}

TEST_F(TransactionTest, ClosingTheSessionRollsBack)
{
    session_->beginTransaction();
    runOk(*session_, kChangeBoth);
    // Destroying the session with its transaction still open must leave the fixture's values, just
    // as a rollback would.
    session_.reset();
    EXPECT_EQ(state(), kBefore);
}

TEST_F(TransactionTest, AFailedStatementLeavesTheTransactionAndEarlierWorkInPlace)
{
    session_->beginTransaction();
    runOk(*session_, "update Sys..Sub set month=4where id=001");
    // The first update has already run in the transaction; this one fails, yet the transaction
    // stays open. The commit then keeps month 4 while value stays '2'.
    const BatchResult failed = session_->execute("update Info set value=5 WHERE name=1");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->number, 245);
    EXPECT_TRUE(session_->inTransaction());
    session_->commit();
    EXPECT_EQ(state(), (Rows{{"4"}, {"'2'"}}));
}

TEST_F(TransactionTest, DatabasesCannotBeCreatedInsideATransaction)
{
    session_->beginTransaction();
    const BatchResult result = session_->execute("CREATE DATABASE Later");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 226);
    session_->rollback();
}

TEST_F(TransactionTest, AnotherSessionWaitsUntilTheTransactionEnds)
{
    session_->beginTransaction();
    runOk(*session_, kChangeBoth);

    // The reader shares the SQLite connections; without the wait it would read the
    // uncommitted values.
    Rows seen;
    // The reader blocks inside state() until the transaction ends. The loop polls waitingSessions
    // for up to ten seconds so that the rollback comes only after the reader is waiting, and the
    // reader then returns kBefore.
    std::thread reader([&] { seen = state(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine_->waitingSessions() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(engine_->waitingSessions(), 1u) << "the reader never came to wait";
    session_->rollback();
    reader.join();
    EXPECT_EQ(seen, kBefore);
}

}  // namespace
}  // namespace standin::testing
