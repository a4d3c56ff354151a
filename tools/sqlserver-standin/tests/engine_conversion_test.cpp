// SQL Server's rules where the engine's storage would differ: implicit conversions
// between texts and numbers, blank-padded char columns, case-insensitive texts and
// names, NULL against the empty text, and the names and types of result columns.
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

constexpr std::string_view kFixture = R"(
CREATE DATABASE Conv
GO
USE Conv
CREATE TABLE [dbo].[Item] (id int NOT NULL, code char(3) NULL, label varchar(10) NULL, title nvarchar(10) NULL,
                           small tinyint NULL, flag bit NULL)
INSERT INTO Item (id, code, label, title) VALUES (1, '001', '12', N'Alpha'), (2, '02', ' 7 ', N'beta'),
                                                  (3, ' 3', '', NULL), (4, NULL, NULL, N'')
CREATE TABLE Word (w char(3) NOT NULL, n tinyint NULL)
INSERT INTO Word VALUES ('12', NULL), ('ab', NULL)
)";

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runScriptOk(*engine_, kFixture);
        session_ = engine_->openSession("Conv");
    }

    Rows ids(std::string_view where)
    {
        return query(*session_, "SELECT id FROM Item WHERE " + std::string(where) + " ORDER BY id");
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
    std::unique_ptr<Session> session_;
};

TEST_F(ConversionTest, ComparisonsFollowSqlServerRules)
{
    struct Case {
        std::string where;
        Rows ids;
    };
    const Case cases[] = {
        // A char column against a number converts to the number: '001' is 1, ' 3 ' is 3.
        {"code = 001", {{"1"}}},
        {"code = 2", {{"2"}}},
        {"code = 3", {{"3"}}},
        // Blanks around digits are allowed; an empty text is 0.
        {"label = 7", {{"2"}}},
        {"label = 0", {{"3"}}},
        // Texts compare without regard to case or trailing blanks.
        {"title = 'ALPHA'", {{"1"}}},
        {"title > N'alpha'", {{"2"}}},
        {"code = '001   '", {{"1"}}},
        // NULL and the empty text are different things.
        {"title IS NULL", {{"3"}}},
        {"title = ''", {{"4"}}},
        {"label = ''", {{"3"}}},
        {"NOT (id = 1 OR id = 2) AND id <> 4", {{"3"}}},
        {"code = NULL", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.where), c.ids) << c.where;
}

TEST_F(ConversionTest, ATextThatIsNoNumberFailsTheComparisonWithError245)
{
    EXPECT_EQ(query(*session_, "SELECT w FROM Word WHERE w = 'AB'"), (Rows{{"'ab '"}}));
    const BatchResult varcharResult = session_->execute("SELECT w FROM Word WHERE w = 1");
    ASSERT_TRUE(varcharResult.error);
    EXPECT_EQ(varcharResult.error->number, 245);
    EXPECT_EQ(varcharResult.error->severity, 16);
    EXPECT_EQ(varcharResult.error->state, 1);
    EXPECT_EQ(varcharResult.error->text,
              "Conversion failed when converting the varchar value 'ab ' to data type int.");

    const BatchResult nvarcharResult = session_->execute("SELECT id FROM Item WHERE title = 5");
    ASSERT_TRUE(nvarcharResult.error);
    EXPECT_EQ(nvarcharResult.error->text,
              "Conversion failed when converting the nvarchar value 'Alpha' to data type int.");
}

TEST_F(ConversionTest, StoringConvertsToTheColumnType)
{
    runOk(*session_, "UPDATE Item SET label = 4, small = '  200', flag = 7, code = 'x' WHERE id = 1");
    EXPECT_EQ(query(*session_, "SELECT label, small, flag, code FROM Item WHERE id = 1"),
              (Rows{{"'4'", "200", "1", "'x  '"}}));

    runOk(*session_, "INSERT INTO Item (id, code, title) VALUES ('5', 7, N'中文')");
    EXPECT_EQ(query(*session_, "SELECT id, code, title FROM Item WHERE id = 5"),
              (Rows{{"5", "'7  '", "'中文'"}}));
}

TEST_F(ConversionTest, ValuesThatDoNotFitAreRefused)
{
    struct Case {
        std::string statement;
        std::int32_t number;
    };
    const Case cases[] = {
        {"UPDATE Item SET small = 300 WHERE id = 1", 220},
        {"UPDATE Item SET small = 'x' WHERE id = 1", 245},
        {"UPDATE Item SET code = 'abcd' WHERE id = 1", 8152},
        {"UPDATE Item SET title = N'一二三四五六七八九十壹' WHERE id = 1", 8152},
        {"UPDATE Item SET id = NULL WHERE id = 1", 515},
        {"INSERT INTO Item (code) VALUES ('zz')", 515},
    };
    for (const Case& c : cases) {
        const BatchResult result = session_->execute(c.statement);
        ASSERT_TRUE(result.error) << c.statement;
        EXPECT_EQ(result.error->number, c.number) << c.statement << "\n" << result.error->text;
    }
    // Trailing blanks beyond the length are dropped without complaint.
    runOk(*session_, "UPDATE Item SET code = 'ab    ' WHERE id = 1");
    // None of the refused statements changed anything.
    EXPECT_EQ(query(*session_, "SELECT COUNT(*), MAX(small) FROM Item"), (Rows{{"4", "NULL"}}));
}

TEST_F(ConversionTest, AFailingUpdateChangesNoRowAtAll)
{
    // '12' converts, then 'ab' fails: the first row must not keep its new value.
    const BatchResult result = session_->execute("UPDATE Word SET n = w");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 245);
    EXPECT_EQ(query(*session_, "SELECT COUNT(*) FROM Word WHERE n IS NOT NULL"), (Rows{{"0"}}));
}

TEST_F(ConversionTest, PlusJoinsTextsAndAddsNumbers)
{
    struct Case {
        std::string expression;
        std::string value;
        SqlType type;
    };
    const Case cases[] = {
        {"'[' + code + ']' + title", "'[001]Alpha'", SqlType::NVarChar},
        {"'[' + code + ']'", "'[001]'", SqlType::VarChar},
        {"label + 1", "13", SqlType::Int},
        {"1 + 2 * 3", "7", SqlType::Int},
        {"7 / 2", "3", SqlType::Int},
        {"code + NULL", "NULL", SqlType::Char},
    };
    for (const Case& c : cases) {
        const StatementResult result = runOk(*session_, "SELECT " + c.expression + " FROM Item WHERE id = 1");
        ASSERT_TRUE(result.columns) << c.expression;
        EXPECT_EQ(show(result), (Rows{{c.value}})) << c.expression;
        EXPECT_EQ(result.columns->front().type, c.type) << c.expression;
    }
    EXPECT_EQ(query(*session_, "SELECT '[' + code + ']' + title FROM Item WHERE id = 3"), (Rows{{"NULL"}}));
}

TEST_F(ConversionTest, ResultColumnsAreNamedAsSqlServerNamesThem)
{
    auto names = [](const StatementResult& result) {
        std::vector<std::string> columnNames;
        for (const ColumnInfo& column : result.columns.value())
            columnNames.push_back(column.name);
        return columnNames;
    };
    // Unnamed expressions have an empty name; a plain column keeps the name as written.
    EXPECT_EQ(names(runOk(*session_, "SELECT ID, title AS [Caption], 'x' + code, label 'as text' FROM item")),
              (std::vector<std::string>{"ID", "Caption", "", "as text"}));
    const StatementResult aggregates = runOk(*session_, "SELECT MAX(small) big, COUNT(*) FROM item");
    EXPECT_EQ(names(aggregates), (std::vector<std::string>{"big", ""}));
    EXPECT_EQ(aggregates.columns->front().type, SqlType::TinyInt);
}

TEST_F(ConversionTest, StarListsTheColumnsAsCreated)
{
    const StatementResult result = runOk(*session_, "select * from DBO.ITEM where ID = 4");
    ASSERT_TRUE(result.columns);
    ASSERT_EQ(result.columns->size(), 6u);
    EXPECT_EQ(result.columns->front().name, "id");
    EXPECT_EQ((*result.columns)[1].type, SqlType::Char);
    EXPECT_EQ((*result.columns)[1].length, 3);
    EXPECT_EQ(show(result), (Rows{{"4", "NULL", "NULL", "''", "NULL", "NULL"}}));
}

TEST_F(ConversionTest, NamesMatchInAnyLetterCase)
{
    const char* spellings[] = {
        "SELECT ID FROM ITEM WHERE Id = 2",
        "select id from conv..item where id = 2",
        "SELECT [id] FROM [CONV].[DBO].[item] WHERE [ID] = 2",
        "SELECT Item.id FROM item WHERE ITEM.ID = 2",
        "SELECT i.id FROM Item AS i WHERE I.id = 2",
    };
    for (const char* sql : spellings)
        EXPECT_EQ(query(*session_, sql), (Rows{{"2"}})) << sql;
    EXPECT_FALSE(session_->useDatabase("cONV"));
    EXPECT_EQ(session_->currentDatabase(), "Conv");
}

TEST_F(ConversionTest, DistinctAndOrderByTreatTextsCaseInsensitively)
{
    runOk(*session_, "INSERT INTO Item (id, title) VALUES (5, N'ALPHA'), (6, N'Beta')");
    EXPECT_EQ(query(*session_, "SELECT COUNT(*) FROM Item WHERE title = N'alpha'"), (Rows{{"2"}}));
    const Rows titles = query(*session_, "SELECT DISTINCT title FROM Item WHERE title <> '' ORDER BY title");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_TRUE(titles[0][0] == "'Alpha'" || titles[0][0] == "'ALPHA'") << titles[0][0];
    EXPECT_TRUE(titles[1][0] == "'beta'" || titles[1][0] == "'Beta'") << titles[1][0];
}

TEST_F(ConversionTest, DatetimeColumnsStoreOneForm)
{
    runOk(*session_, "CREATE TABLE Stamp (d datetime NULL)");
    runOk(*session_, "INSERT INTO Stamp VALUES ('2008-4-5'), ('20080406 13:05'), (NULL)");
    EXPECT_EQ(query(*session_, "SELECT d FROM Stamp WHERE d > '2008-04-05' ORDER BY d"),
              (Rows{{"'2008-04-06 13:05:00.000'"}}));
    const BatchResult bad = session_->execute("INSERT INTO Stamp VALUES ('2008-02-30')");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->number, 241);
}

}  // namespace
}  // namespace standin::testing
