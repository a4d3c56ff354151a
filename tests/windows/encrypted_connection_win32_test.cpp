// What crosses the wire when the Windows build logs on as SA: odbc32 under Wine hands
// over to the host's unixODBC and FreeTDS, and a recording relay in this process sits in
// front of one stand-in per encryption setting. scripts/test-windows.sh starts them and
// names them in FAMENU_WINE_TEST_SERVER_OFF, _LOGIN and _REQUIRED ("127.0.0.1,port"),
// with the password in FAMENU_WINE_TEST_SA_PASSWORD.
#include "support/encrypted_session_checks.h"
#include "support/wire_recorder.h"
#include "wine_standin.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

using testing::WireExpectation;
using testing::WireRecorder;

struct EncryptionCase {
    const char* name;
    const char* serverVariable;
    WireExpectation onTheWire;
};

class WineEncryptedConnection : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(WineEncryptedConnection, LogsOnAndRepairsWhileTheWireShowsOnlyWhatTheServerLeavesInClear)
{
    const EncryptionCase& c = GetParam();
    const auto standin = testing::wineStandin(c.serverVariable);
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts them and sets " << c.serverVariable;
    const WireRecorder wire(standin->port);
    testing::logOnListAndRepair(wire.serverText(), standin->password);
    testing::expectOnTheWire(wire, standin->password, c.onTheWire);
}

// The rows in clear show that the relay sees what the encrypted rows hide.
INSTANTIATE_TEST_SUITE_P(
    ServerSettings, WineEncryptedConnection,
    ::testing::Values(EncryptionCase{"OldServerWithoutTls", "FAMENU_WINE_TEST_SERVER_OFF", {true, true}},
                      EncryptionCase{"StockServer", "FAMENU_WINE_TEST_SERVER_LOGIN", {false, false}},
                      EncryptionCase{
                          "ServerRequiringTls", "FAMENU_WINE_TEST_SERVER_REQUIRED", {false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WineEncryptedConnectionFailure, AFailedHandshakeIsNamedAtOnceAndThePasswordIsNeverSent)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    testing::expectSpoiledHandshakeIsNamed(standin->port, standin->password);
}

}  // namespace
}  // namespace famenu
