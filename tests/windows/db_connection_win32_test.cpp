// The database layer as the Windows build runs it: odbc32 and its W functions. Under Wine,
// odbc32 hands over to the host's unixODBC and its FreeTDS driver, so these cases reach
// the SQL Server stand-in that scripts/test-windows.sh starts and names in
// FAMENU_WINE_TEST_SERVER ("127.0.0.1,port") and FAMENU_WINE_TEST_SA_PASSWORD.
#include "db/db_connection.h"
#include "db/db_error.h"
#include "db/login_queries.h"
#include "db/odbc_driver.h"
#include "db/odbc_handles.h"
#include "login/login_connection.h"
#include "support/scripted_messages.h"
#include "wine_standin.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

constexpr const char* kAccountName = "演示科技有限公司";

class WineOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto standin = testing::wineStandin();
        if (!standin)
            GTEST_SKIP()
                << "no stand-in: scripts/test-windows.sh starts one and sets FAMENU_WINE_TEST_SERVER";
        settings = ConnectionSettings{standin->server, "sa", standin->password, "master"};
    }
    void TearDown() override { CloseDbConnection(connection); }

    ConnectionSettings settings;
    testing::ScriptedMessages messages;
    DbConnection connection;
};

TEST_F(WineOdbc, TheWindowsPreferenceEndsWithTheFreeTdsDriver)
{
    // Wine lists the host's drivers; of the Windows preference only the last is there.
    const odbc::EnvironmentHandle environment = odbc::allocateEnvironment();
    EXPECT_EQ(findDrivers(environment.get()), std::vector<std::string>{"FreeTDS"});
}

TEST_F(WineOdbc, OpensOnMasterAndReadsTheChineseAccountName)
{
    ASSERT_TRUE(OpenDbConnection(connection, settings.server, settings.user, settings.password, messages))
        << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.shown().empty());
    const ListRead accounts = readAccountLabels(connection);
    ASSERT_FALSE(accounts.entries.empty());
    EXPECT_EQ(accounts.entries.front(), std::string("[001]") + kAccountName);

    // And back to the server inside a statement text.
    const ResultSet found = connection.query(
        std::string("SELECT cAcc_Id FROM QMSYSTEM..UA_ACCOUNT WHERE cAcc_Name = N'") + kAccountName + "'");
    ASSERT_EQ(found.rowCount(), 1u);
    EXPECT_EQ(found.value(0, std::size_t{0}), DbValue("001"));
}

TEST_F(WineOdbc, RefusedLogInShowsTheDriversText)
{
    EXPECT_FALSE(OpenDbConnection(connection, settings.server, settings.user, "not the password", messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    const Message& shown = messages.shown()[0];
    EXPECT_NE(shown.text.find("Login failed for user 'sa'."), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("not the password"), std::string::npos);
    EXPECT_EQ(shown.style, MessageStyle::OkOnly);
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(WineOdbc, SwitchesTheDefaultDatabaseAndRefusesAnUnknownOne)
{
    connection.open(settings);
    connection.setDefaultDatabase("QMDATA_001_2008");
    const ResultSet months = connection.query("select max(imonth) as mMonth from dbo.fa_VtsObject");
    EXPECT_EQ(months.value(0, "mMonth"), DbValue("2"));

    try {
        connection.setDefaultDatabase("QMDATA_999_2008");
        ADD_FAILURE() << "no error for an unknown database";
    } catch (const DbError& error) {
        EXPECT_EQ(error.nativeError(), 911) << error.what();
    }
}

}  // namespace
}  // namespace famenu
