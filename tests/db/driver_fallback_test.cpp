// Every installed driver tried in the order of preference, through the real driver
// manager: this binary's own driver list (CMakeLists.txt) names a driver that cannot
// load as "FreeTDS" and the real FreeTDS as the two drivers that follow it.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/encrypted_session_checks.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"
#include "support/wire_recorder.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

using testing::StandinConfig;
using testing::StandinFixture;

class DriverFallback : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    std::size_t count(const std::string& text, const std::string& part)
    {
        std::size_t found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    }

    testing::ScriptedMessages messages;
    DbConnection connection;
};

TEST_F(DriverFallback, ADriverThatFailsGivesWayToTheNextOneSilently)
{
    // FreeTDS under another driver's name gets that driver's quoting, which doubles a '}'.
    const StandinFixture standin(StandinConfig{.saPassword = "Demo;2008"});
    testing::logOnListAndRepair(standin.serverText(), standin.saPassword());
}

TEST_F(DriverFallback, ARefusedPasswordIsNeverTriedWithAnotherDriver)
{
    // Without TLS the log-in records can be counted on the wire.
    const StandinFixture standin(StandinConfig{.encryption = standin::EncryptionSetting::Off});
    const testing::WireRecorder wire(standin.port());
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", "wrong", messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    EXPECT_NE(text.find("Login failed for user"), std::string::npos) << text;
    EXPECT_EQ(text.find("ODBC Driver 17"), std::string::npos) << text;
    EXPECT_EQ(count(wire.fromClient(), testing::obfuscatedAsInLogin7("wrong")), 1u);
}

TEST_F(DriverFallback, WhenEveryDriverFailsTheMessageNamesEachWithItsOwnWords)
{
    std::uint16_t port = 0;
    const auto closed = testing::loopback::listenOnFreePort(port);
    testing::loopback::closeSocket(closed);  // nothing listens there any more

    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "SA", "x", messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    for (const char* part : {"FreeTDS:", "Can't open lib", "ODBC Driver 18 for SQL Server:",
                             "ODBC Driver 17 for SQL Server:", "Unable to connect"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_LT(text.find("FreeTDS:"), text.find("ODBC Driver 18")) << "in the order tried";
    EXPECT_FALSE(connection.isOpen());
}

}  // namespace
}  // namespace famenu
