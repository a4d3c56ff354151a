// Scripts split into batches at lines holding only GO; the first error stops them.
#include "engine_test_support.h"
#include "tsql/tsql_script.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

TEST(ScriptTest, SplitsAtLinesHoldingOnlyGo)
{
    struct Case {
        std::string script;
        std::vector<std::string> batches;
    };
    const Case cases[] = {
        {"SELECT 1\nGO\nSELECT 2\n", {"SELECT 1\n", "SELECT 2\n"}},
        {"SELECT 1\r\n  go  \r\nSELECT 2", {"SELECT 1\r\n", "SELECT 2\n"}},
        {"\xEF\xBB\xBFSELECT 1\nGo\n\nGO\n", {"SELECT 1\n"}},
        // GO inside a line or as part of a word does not split.
        {"SELECT 1 GO\nSELECT 'GO'\nGOTO\n", {"SELECT 1 GO\nSELECT 'GO'\nGOTO\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitBatches(c.script), c.batches) << c.script;
}

TEST(ScriptTest, StopsAtTheFirstErrorAndReturnsIt)
{
    auto engine = makeSqliteEngine();
    const auto error = engine->runScript(
        "CREATE DATABASE A\nGO\nUSE A\nCREATE TABLE T (x int)\nGO\nINSERT INTO Nope VALUES (1)\nGO\nINSERT "
        "INTO T VALUES (1)");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 208);
    auto session = engine->openSession("A");
    EXPECT_EQ(query(*session, "SELECT COUNT(*) FROM T"), (Rows{{"0"}}));
}

TEST(ScriptTest, AcceptsTheSetOptionsClientsSend)
{
    auto engine = makeSqliteEngine();
    auto session = engine->openSession();
    const BatchResult result = session->execute(
        "SET TRANSACTION ISOLATION LEVEL READ COMMITTED\nSET QUOTED_IDENTIFIER ON\nSET TEXTSIZE 2147483647");
    EXPECT_FALSE(result.error) << describe(result.error);
    EXPECT_EQ(result.statements.size(), 3u);
}

}  // namespace
}  // namespace standin::testing
