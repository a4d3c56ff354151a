// The Windows build where the connection cannot be made: a password the connection string
// cannot carry, a server the driver cannot reach, a server that never answers, and (in a
// process of its own, see CMakeLists.txt) a machine without any SQL Server driver. Each ends
// in one message and a closed connection: no hang, no crash, no password in the text.
#include "db/db_connection.h"
#include "db/open_close_connection.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

namespace loopback = testing::loopback;

class WineFailedConnection : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    // The one message the attempt showed.
    std::string onlyMessage()
    {
        EXPECT_EQ(messages.shown().size(), 1u);
        return messages.shown().empty() ? std::string() : messages.shown().front().text;
    }

    testing::ScriptedMessages messages;
    DbConnection connection;
};

TEST_F(WineFailedConnection, APasswordTheConnectionStringCannotCarryIsRefusedWithoutRepeatingIt)
{
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1,1433", "sa", "Secret};x", messages));
    const std::string text = onlyMessage();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(WineFailedConnection, AServerThatCannotBeReachedGivesTheDriversText)
{
    std::uint16_t port = 0;
    const loopback::Socket closed = loopback::listenOnFreePort(port);
    ASSERT_NE(closed, loopback::kNoSocket);
    loopback::closeSocket(closed);  // the port is free again: nothing listens there

    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "sa", "x", messages));
    const std::string text = onlyMessage();
    EXPECT_NE(text.find("Unable to connect"), std::string::npos) << text;
    EXPECT_EQ(text.find("Timeout expired"), std::string::npos) << text;  // refused at once
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(WineFailedConnection, AServerThatNeverAnswersEndsInTheLogInTimeOut)
{
    // Listening but never answering: the client's connection is taken into the backlog
    // and its pre-login waits until the log-in time-out gives up.
    std::uint16_t port = 0;
    const loopback::Socket silent = loopback::listenOnFreePort(port);
    ASSERT_NE(silent, loopback::kNoSocket);

    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "sa", "x", messages));
    const std::string text = onlyMessage();
    EXPECT_NE(text.find("Timeout expired"), std::string::npos) << text;
    EXPECT_FALSE(connection.isOpen());
    loopback::closeSocket(silent);
}

// Registered to run where unixODBC, behind Wine's odbc32, sees no driver (CMakeLists.txt).
TEST(WineWithoutDrivers, TheMessageNamesTheDriverToInstall)
{
    testing::ScriptedMessages messages;
    DbConnection connection;
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1,1433", "sa", "x", messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown().front().text.find("ODBC Driver 18 for SQL Server"), std::string::npos)
        << messages.shown().front().text;
    EXPECT_FALSE(connection.isOpen());
}

}  // namespace
}  // namespace famenu
