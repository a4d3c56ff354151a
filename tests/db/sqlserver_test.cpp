// The same layer against a real SQL Server, where one is at hand:
//   FAMENU_TEST_SQLSERVER=host,1433 FAMENU_TEST_SA_PASSWORD=... db_sqlserver_tests
#include "db/db_connection.h"
#include "db/db_error.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace famenu {
namespace {

class RealSqlServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* server = std::getenv("FAMENU_TEST_SQLSERVER");
        const char* password = std::getenv("FAMENU_TEST_SA_PASSWORD");
        if (!server || !*server || !password)
            GTEST_SKIP() << "no SQL Server at hand: set FAMENU_TEST_SQLSERVER (e.g. host,1433) and "
                            "FAMENU_TEST_SA_PASSWORD to run these";
        connection.open(ConnectionSettings{server, "sa", password, "master"});
    }

    DbConnection connection;
};

TEST_F(RealSqlServerTest, OpensOnMaster)
{
    EXPECT_EQ(connection.query("SELECT DB_NAME() AS db").value(0, "db"), DbValue("master"));
}

TEST_F(RealSqlServerTest, SwitchesTheDefaultDatabaseAndReportsAnUnknownOne)
{
    connection.setDefaultDatabase("tempdb");
    EXPECT_EQ(connection.query("SELECT DB_NAME()").value(0, std::size_t{0}), DbValue("tempdb"));
    try {
        connection.setDefaultDatabase("famenu_no_such_database");
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        EXPECT_EQ(error.nativeError(), 911);
    }
}

TEST_F(RealSqlServerTest, ReadsNullEmptyChineseAndLongValues)
{
    const ResultSet result = connection.query(
        "SELECT CAST(NULL AS nvarchar(10)) AS n, N'' AS e, N'演示科技有限公司' AS c, "
        "REPLICATE(CAST(N'汉' AS nvarchar(max)), 5000) AS l");
    ASSERT_EQ(result.rowCount(), 1u);
    EXPECT_EQ(result.value(0, "n"), std::nullopt);
    EXPECT_EQ(result.value(0, "e"), DbValue(""));
    EXPECT_EQ(result.value(0, "c"), DbValue("演示科技有限公司"));
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "汉";
    EXPECT_EQ(result.value(0, "l"), DbValue(expected));
}

}  // namespace
}  // namespace famenu
