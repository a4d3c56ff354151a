// The Windows build's driver order under Wine: odbc32 hands over to the host's unixODBC,
// whose driver list for this binary (CMakeLists.txt) names a driver that cannot load as
// "ODBC Driver 18 for SQL Server", the first of the Windows preference, and the real
// FreeTDS under its own name, the last. The WineDriverOrder cases run under a second list
// that also has the real FreeTDS as "ODBC Driver 17 for SQL Server", so that a driver
// follows the one that answers. scripts/test-windows.sh names the stand-ins in
// FAMENU_WINE_TEST_SERVER_LOGIN and _OFF and, per release the stand-in plays,
// FAMENU_WINE_TEST_SERVER_2000 ... _2019, with the password in FAMENU_WINE_TEST_SA_PASSWORD.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/encrypted_session_checks.h"
#include "support/loopback_socket.h"
#include "support/scripted_messages.h"
#include "support/wire_recorder.h"
#include "wine_standin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace famenu {
namespace {

constexpr unsigned char kLogin7Packet = 0x10;

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(WineDriverFallback, ABrokenFirstDriverGivesWayAndTheRepairRunsThroughTheNext)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    const testing::WireRecorder wire(standin->port);
    testing::logOnListAndRepair(wire.serverText(), standin->password);
    testing::expectOnTheWire(wire, standin->password, {false, false});
}

// Under the second driver list: the broken "ODBC Driver 18", then FreeTDS as "ODBC Driver
// 17 for SQL Server" and as "FreeTDS".
TEST(WineDriverOrder, ARefusedPasswordIsNotTriedAgainWithTheDriverThatFollows)
{
    // Without TLS the log-in records can be counted on the wire.
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_OFF");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    const testing::WireRecorder wire(standin->port);
    testing::ScriptedMessages messages;
    DbConnection connection;
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", "wrong", messages));
    CloseDbConnection(connection);
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    EXPECT_NE(text.find("Login failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("ODBC Driver 18"), std::string::npos)
        << "only the refusal, not the broken driver's failure before it: " << text;

    const auto types = testing::packetTypes(wire.fromClient());
    ASSERT_FALSE(types.empty()) << "the relay recorded the log-on";
    EXPECT_EQ(std::count(types.begin(), types.end(), kLogin7Packet), 1)
        << "one log-in record, not one per driver";
    EXPECT_EQ(occurrences(wire.fromClient(), testing::obfuscatedAsInLogin7("wrong")), 1u);
}

TEST(WineDriverOrder, WhenEveryDriverFailsTheMessageNamesEachWithItsOwnWords)
{
    std::uint16_t port = 0;
    const auto closed = testing::loopback::listenOnFreePort(port);
    testing::loopback::closeSocket(closed);  // nothing listens there any more
    testing::ScriptedMessages messages;
    DbConnection connection;
    EXPECT_FALSE(OpenDbConnection(connection, "127.0.0.1," + std::to_string(port), "SA", "x", messages));
    EXPECT_FALSE(connection.isOpen());
    CloseDbConnection(connection);

    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    // Each driver in the order tried, with what it said itself: unixODBC's words for the
    // driver that could not load, FreeTDS's for the closed port under either name.
    const std::string drivers[] = {"\nODBC Driver 18 for SQL Server:\n", "\nODBC Driver 17 for SQL Server:\n",
                                   "\nFreeTDS:\n"};
    const std::string words[] = {"Can't open lib", "Unable to connect", "Unable to connect"};
    std::size_t previous = 0;
    for (std::size_t i = 0; i < std::size(drivers); ++i) {
        const std::size_t at = text.find(drivers[i]);
        ASSERT_NE(at, std::string::npos) << drivers[i] << " in " << text;
        EXPECT_GE(at, previous) << "in the order tried: " << text;
        const std::size_t end = i + 1 < std::size(drivers) ? text.find(drivers[i + 1]) : text.size();
        EXPECT_NE(text.substr(at, end - at).find(words[i]), std::string::npos)
            << drivers[i] << " in " << text;
        previous = at;
    }
}

class WineServerRelease : public ::testing::TestWithParam<const char*> {};

TEST_P(WineServerRelease, LogsOnAndRepairsWithNothingInClearWhereTheServerCanEncrypt)
{
    const auto standin = testing::wineStandin(std::string("FAMENU_WINE_TEST_SERVER_") + GetParam());
    if (!standin)
        GTEST_SKIP() << "no stand-in for " << GetParam() << ": scripts/test-windows.sh starts one";
    const testing::WireRecorder wire(standin->port);
    testing::logOnListAndRepair(wire.serverText(), standin->password);
    const bool withoutTls = std::string(GetParam()) == "2000";
    testing::expectOnTheWire(wire, standin->password, {withoutTls, withoutTls});
}

INSTANTIATE_TEST_SUITE_P(Releases, WineServerRelease,
                         ::testing::Values("2000", "2005", "2008", "2012", "2019"));

}  // namespace
}  // namespace famenu
