// The Windows build's log-on decisions under Wine: named instances found through the
// browser service, the built-in "SQL Server" driver's questions, and no step down to a
// weaker driver. scripts/test-windows.sh starts two stand-ins without TLS that answer as
// browsers for the instance W7SQL on UDP 1434, one at 127.0.0.2 (another machine) and one at
// 127.0.0.1, and names them in FAMENU_WINE_TEST_INSTANCE_ELSEWHERE and _HERE (as a user
// types them); CMakeLists.txt gives each suite its driver list: the host's (FreeTDS), FreeTDS
// as "SQL Server" alone, or FreeTDS as "ODBC Driver 18 for SQL Server" and as "SQL Server".
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/scripted_messages.h"
#include "support/wire_recorder.h"
#include "wine_standin.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace famenu {
namespace {

std::optional<std::string> namedInstance(const char* variable)
{
    const char* server = std::getenv(variable);
    if (server == nullptr || std::getenv("FAMENU_WINE_TEST_SA_PASSWORD") == nullptr)
        return std::nullopt;
    return std::string(server);
}

std::string password()
{
    return std::getenv("FAMENU_WINE_TEST_SA_PASSWORD");
}

class WineLogOn : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    testing::ScriptedMessages messages;
    DbConnection connection;
};

using WineNamedInstance = WineLogOn;

TEST_F(WineNamedInstance, ElsewhereWithoutTlsTheUserIsAsked)
{
    const auto server = namedInstance("FAMENU_WINE_TEST_INSTANCE_ELSEWHERE");
    if (!server)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    messages.answer({MessageAnswer::No});
    EXPECT_FALSE(OpenDbConnection(connection, *server, "SA", password(), messages));
    ASSERT_EQ(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.shown()[0].text, obfuscatedLogOnQuestion(*server, EncryptionDoubt::CannotEncrypt));

    messages.clear();
    messages.answer({MessageAnswer::Yes});
    EXPECT_TRUE(OpenDbConnection(connection, *server, "SA", password(), messages));
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(WineNamedInstance, OnThisMachineNoQuestionIsAsked)
{
    const auto server = namedInstance("FAMENU_WINE_TEST_INSTANCE_HERE");
    if (!server)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    EXPECT_TRUE(OpenDbConnection(connection, *server, "SA", password(), messages));
    EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(WineNamedInstance, AnUnknownInstanceGivesTheDriversOwnMessage)
{
    if (!namedInstance("FAMENU_WINE_TEST_INSTANCE_ELSEWHERE"))
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.2\\NOSUCH", "SA", password(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly) << "a failure, not a question";
    EXPECT_NE(messages.shown()[0].text.find("[FreeTDS]"), std::string::npos) << messages.shown()[0].text;
}

// FreeTDS registered as "SQL Server" alone: the tool's own road for the built-in driver.
using WineBuiltInDriver = WineLogOn;

TEST_F(WineBuiltInDriver, AsksBeforeANamedInstanceElsewhereThatCannotEncrypt)
{
    const auto server = namedInstance("FAMENU_WINE_TEST_INSTANCE_ELSEWHERE");
    if (!server)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    messages.answer({MessageAnswer::No});
    EXPECT_FALSE(OpenDbConnection(connection, *server, "SA", password(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, obfuscatedLogOnQuestion(*server, EncryptionDoubt::CannotEncrypt));
}

TEST_F(WineBuiltInDriver, AsksWhereEncryptionCannotBeConfirmed)
{
    if (!namedInstance("FAMENU_WINE_TEST_INSTANCE_ELSEWHERE"))
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    messages.answer({MessageAnswer::No});
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.2\\NOSUCH", "SA", password(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              obfuscatedLogOnQuestion("127.0.0.2\\NOSUCH", EncryptionDoubt::CannotConfirm));
}

// FreeTDS as "ODBC Driver 18 for SQL Server", then as "SQL Server": a handshake broken once
// on the way ends the log-on, and the weaker driver never runs.
TEST_F(WineLogOn, AFailureInTheHandshakeEndsTheLogOnWithoutAWeakerDriver)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    const testing::WireRecorder wire(standin->port, testing::Relay::SpoilFirstTlsHandshake);
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", standin->password, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown()[0].text;
    EXPECT_NE(text.find("Adaptive Server connection failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("SQL Server:"), std::string::npos) << "no other driver tried: " << text;
    EXPECT_FALSE(connection.isOpen());
}

}  // namespace
}  // namespace famenu
