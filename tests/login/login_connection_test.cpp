// Opening and closing the connection as the login window does it, through unixODBC and the
// real FreeTDS driver against the in-process SQL Server stand-in.
#include "login/login_connection.h"

#include "db/account_label.h"
#include "db/db_error.h"
#include "db/login_queries.h"
#include "shared/app_state.h"
#include "shared/messages.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {
namespace {

namespace loopback = testing::loopback;
using testing::ScriptedMessages;
using testing::StandinFixture;

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

class DbConnectionTest : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    bool openConnection(const std::string& password)
    {
        return OpenDbConnection(connection, standin.serverText(), "sa", password, messages);
    }

    StandinFixture standin;
    ScriptedMessages messages;
    DbConnection connection;
};

TEST_F(DbConnectionTest, OpensOnMasterAndReadsTheAccountList)
{
    ASSERT_TRUE(openConnection(standin.saPassword())) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(connection.isOpen());

    const ListRead accounts = readAccountLabels(connection);
    ASSERT_FALSE(accounts.entries.empty());
    EXPECT_EQ(accounts.entries.front(), "[001]演示科技有限公司");

    AppState state;
    SetAccountFromLabel(state, accounts.entries.front());
    EXPECT_EQ(state.accountId, "001");
}

TEST_F(DbConnectionTest, ReopensOnMasterAfterADatabaseSwitch)
{
    ASSERT_TRUE(openConnection(standin.saPassword()));
    const std::string accountTableQuery = "select max(imonth) as mMonth from dbo.fa_VtsObject";
    connection.setDefaultDatabase("QMDATA_001_2008");
    EXPECT_NO_THROW(connection.query(accountTableQuery));

    ASSERT_TRUE(openConnection(standin.saPassword()));
    try {
        connection.query(accountTableQuery);
        FAIL() << "the account table must not be found on master";
    } catch (const DbError& error) {
        EXPECT_EQ(error.nativeError(), 208);
    }
}

TEST_F(DbConnectionTest, CloseClosesTheConnectionAndIsSilentWhenClosed)
{
    ASSERT_TRUE(openConnection(standin.saPassword()));
    CloseDbConnection(connection);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_NO_THROW(CloseDbConnection(connection));

    DbConnection neverOpened;
    EXPECT_NO_THROW(CloseDbConnection(neverOpened));
    EXPECT_FALSE(neverOpened.isOpen());
}

TEST_F(DbConnectionTest, RefusedLogInShowsTheDriversTextWithoutThePassword)
{
    const std::string wrongPassword = "Wrong;Pass}word";
    EXPECT_FALSE(openConnection(wrongPassword));

    ASSERT_EQ(messages.shown().size(), 1u);
    const Message& shown = messages.shown().front();
    EXPECT_TRUE(contains(shown.text, "[FreeTDS][SQL Server]Login failed for user 'sa'.")) << shown.text;
    EXPECT_FALSE(contains(shown.text, "Wrong")) << shown.text;
    EXPECT_EQ(shown.style, MessageStyle::OkOnly);
    EXPECT_EQ(shown.title, kApplicationTitle);
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(DbConnectionTest, OverlongServerNameOrPasswordIsRefusedBeforeAnythingIsSent)
{
    EXPECT_FALSE(OpenDbConnection(connection, std::string(300, 'h'), "sa", standin.saPassword(), messages));
    EXPECT_FALSE(OpenDbConnection(connection, standin.serverText(), "sa", std::string(129, 'p'), messages));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "服务器名称超过 255 个字符。\nThe server name is longer than 255 characters.",
                  "SA 密码超过 128 个字符。\nThe SA password is longer than 128 characters."}));
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(openConnection(standin.saPassword())) << "a name and password within the limits pass";

    // At the limits the values still go out: a name of 255 characters (blanks around it are
    // dropped) reaches the server, and a password of 128 is the server's to refuse.
    messages.clear();
    const std::string server = standin.serverText();
    EXPECT_TRUE(OpenDbConnection(connection, server + std::string(255 - server.size(), ' '), "sa",
                                 standin.saPassword(), messages));
    EXPECT_FALSE(OpenDbConnection(connection, server, "sa", std::string(128, 'p'), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(contains(messages.shown().front().text, "Login failed")) << messages.shown().front().text;
}

TEST_F(DbConnectionTest, OpenFailsWhereNothingListens)
{
    std::uint16_t port = 0;
    loopback::closeSocket(loopback::listenOnFreePort(port));  // the port is free again: nothing listens there
    ASSERT_NE(port, 0);
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "sa", standin.saPassword(),
                                  messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(contains(messages.shown().front().text, "Unable to connect"))
        << messages.shown().front().text;
    EXPECT_FALSE(connection.isOpen());
}

}  // namespace
}  // namespace famenu
