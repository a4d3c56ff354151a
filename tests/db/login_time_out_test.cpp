// The log-in time-out, measured: a server that accepts the connection and never answers is
// given up after the 15 s the tool sets. Slow by its nature, so it carries a label of its
// own (slow) and stays out of the quick db loop; the whole test run includes it.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"

#include <chrono>
#include <gtest/gtest.h>

namespace famenu {
namespace {

namespace loopback = testing::loopback;
using testing::ScriptedMessages;

TEST(LoginTimeOut, ServerThatNeverAnswersIsGivenUpAfterFifteenSecondsWithTheDriversText)
{
    // Listening but never answering: the kernel completes the connection and the pre-login waits.
    std::uint16_t port = 0;
    const loopback::Socket silent = loopback::listenOnFreePort(port);
    ASSERT_NE(silent, loopback::kNoSocket);
    ScriptedMessages messages;
    DbConnection connection;
    const auto started = std::chrono::steady_clock::now();

    const bool opened =
        OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "sa", "any password", messages);

    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(opened);
    EXPECT_FALSE(connection.isOpen());
    // Neither at once nor after the driver's own, longer default.
    EXPECT_GE(waited, std::chrono::seconds(14));
    EXPECT_LE(waited, std::chrono::seconds(20));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown().front().text.find("[FreeTDS][SQL Server]Timeout expired"), std::string::npos)
        << messages.shown().front().text;
    CloseDbConnection(connection);
    loopback::closeSocket(silent);
}

}  // namespace
}  // namespace famenu
