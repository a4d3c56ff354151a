// The Windows build where the connection cannot be made: a password the connection string
// cannot carry, a server the driver cannot reach, a server that never answers (measured, in
// the slow loop: see CMakeLists.txt), and (in a process of its own) a machine without any SQL
// Server driver. Each ends in one message and a closed connection: no hang, no crash, no
// password in the text.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"
#include "support/wire_recorder.h"
#include "wine_standin.h"

#include <chrono>
#include <cstdint>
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
    // Through a recording relay to the stand-in that scripts/test-windows.sh starts: an
    // attempt with the password cut short at "};" would reach it.
    const auto standin = testing::wineStandin();
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it and sets FAMENU_WINE_TEST_SERVER";
    const testing::WireRecorder wire(standin->port);

    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "sa", "Secret};x", messages));
    const std::string text = onlyMessage();
    EXPECT_NE(text.find("连接参数 PWD 含有 \"};\"，FreeTDS 驱动程序无法接收。"), std::string::npos) << text;
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(wire.fromClient().empty()) << "refused before anything was sent";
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

// Registered in the slow loop (CMakeLists.txt), as its Linux counterpart in tests/db.
TEST_F(WineFailedConnection, AServerThatNeverAnswersIsGivenUpAfterFifteenSecondsWithTheDriversText)
{
    // Listening but never answering: the client's connection is taken into the backlog
    // and its pre-login waits until the log-in time-out gives up.
    std::uint16_t port = 0;
    const loopback::Socket silent = loopback::listenOnFreePort(port);
    ASSERT_NE(silent, loopback::kNoSocket);
    const auto started = std::chrono::steady_clock::now();

    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "sa", "x", messages));

    const auto waited = std::chrono::steady_clock::now() - started;
    // Neither at once nor after the driver's own, longer default.
    EXPECT_GE(waited, std::chrono::seconds(14));
    EXPECT_LE(waited, std::chrono::seconds(20));
    const std::string text = onlyMessage();
    EXPECT_NE(text.find("[FreeTDS][SQL Server]Timeout expired"), std::string::npos) << text;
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
