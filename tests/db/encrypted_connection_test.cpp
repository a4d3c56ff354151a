// What crosses the wire when the tool logs on as SA, through the real FreeTDS driver, a
// recording relay and the stand-in under each of its encryption settings: the password
// never, in clear or in TDS's obfuscated form, where the server offers TLS; nothing of
// the session where it requires TLS; and the tool logs on and repairs against all three.
#include "support/encrypted_session_checks.h"
#include "support/standin_fixture.h"
#include "support/wire_recorder.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

using standin::EncryptionSetting;
using testing::StandinConfig;
using testing::StandinFixture;
using testing::WireExpectation;
using testing::WireRecorder;

struct EncryptionCase {
    const char* name;
    EncryptionSetting server;
    WireExpectation onTheWire;
};

class EncryptedConnectionTest : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(EncryptedConnectionTest, LogsOnAndRepairsWhileTheWireShowsOnlyWhatTheServerLeavesInClear)
{
    const EncryptionCase& c = GetParam();
    StandinFixture standin(StandinConfig{.encryption = c.server});
    const WireRecorder wire(standin.port());
    testing::logOnListAndRepair(wire.serverText(), standin.saPassword());
    testing::expectOnTheWire(wire, standin.saPassword(), c.onTheWire);
}

// The rows in clear show that the relay sees what the encrypted rows hide.
INSTANTIATE_TEST_SUITE_P(
    ServerSettings, EncryptedConnectionTest,
    ::testing::Values(EncryptionCase{"OldServerWithoutTls", EncryptionSetting::Off, {true, true}},
                      EncryptionCase{"StockServer", EncryptionSetting::Login, {false, true}},
                      EncryptionCase{"ServerRequiringTls", EncryptionSetting::Required, {false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EncryptedConnection, AFailedHandshakeIsNamedAtOnceAndThePasswordIsNeverSent)
{
    const StandinFixture standin;
    testing::expectSpoiledHandshakeIsNamed(standin.port(), standin.saPassword());
}

}  // namespace
}  // namespace famenu
