// The Windows build's driver order under Wine: odbc32 hands over to the host's unixODBC,
// whose driver list for this binary (CMakeLists.txt) names a driver that cannot load as
// "ODBC Driver 18 for SQL Server", the first of the Windows preference, and the real
// FreeTDS under its own name, the last. scripts/test-windows.sh names the stand-ins in
// FAMENU_WINE_TEST_SERVER_LOGIN and, per release the stand-in plays,
// FAMENU_WINE_TEST_SERVER_2000 ... _2019, with the password in FAMENU_WINE_TEST_SA_PASSWORD.
#include "db/db_connection.h"
#include "db/open_close_connection.h"
#include "support/encrypted_session_checks.h"
#include "support/scripted_messages.h"
#include "support/wire_recorder.h"
#include "wine_standin.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

TEST(WineDriverFallback, ABrokenFirstDriverGivesWayAndTheRepairRunsThroughTheNext)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    const testing::WireRecorder wire(standin->port);
    testing::logOnListAndRepair(wire.serverText(), standin->password);
    testing::expectOnTheWire(wire, standin->password, {false, false});
}

TEST(WineDriverFallback, ARefusedPasswordIsNotTriedAgainWithAnotherDriver)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    testing::ScriptedMessages messages;
    DbConnection connection;
    EXPECT_FALSE(
        OpenDbConnection(connection, "127.0.0.1," + std::to_string(standin->port), "SA", "wrong", messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown().front().text.find("Login failed"), std::string::npos)
        << messages.shown().front().text;
    EXPECT_EQ(messages.shown().front().text.find("ODBC Driver 18"), std::string::npos)
        << "only the refusal, not the broken driver's failure before it";
    CloseDbConnection(connection);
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
