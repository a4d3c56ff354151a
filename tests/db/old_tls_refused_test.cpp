// A server that speaks TLS 1.0 only, with a client whose TLS refuses versions below 1.2
// (as current Windows does): this binary runs under a GnuTLS policy that disables them
// (CMakeLists.txt). No common TLS version is a server that cannot encrypt: asked towards
// another machine, logged on without TLS after Yes, and never a TLS failure message.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/encrypted_session_checks.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"
#include "support/wire_recorder.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

using testing::StandinConfig;
using testing::StandinFixture;
using testing::WireRecorder;

class OldTlsOnlyServer : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    StandinFixture standin{StandinConfig{.version = *standin::parseServerVersion("2005")}};
    DbConnection connection;
};

TEST_F(OldTlsOnlyServer, ElsewhereTheUserIsAskedAndNoSendsNothing)
{
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, "127.0.0.2");
    testing::ScriptedMessages messages;
    messages.answer({MessageAnswer::No});
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", standin.saPassword(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text,
              obfuscatedLogOnQuestion(wire.serverText(), EncryptionDoubt::CannotEncrypt));
    EXPECT_FALSE(wire.fromClient().empty());
    EXPECT_EQ(wire.fromClient().find(testing::obfuscatedAsInLogin7(standin.saPassword())), std::string::npos);
}

TEST_F(OldTlsOnlyServer, ElsewhereYesLogsOnWithoutTlsAndRepairs)
{
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, "127.0.0.2");
    testing::logOnListAndRepairAfterYes(wire.serverText(), standin.saPassword());
    testing::expectOnTheWire(wire, standin.saPassword(), {true, true});
}

TEST_F(OldTlsOnlyServer, OnThisMachineLogsOnWithoutAQuestion)
{
    const WireRecorder wire(standin.port());
    testing::logOnListAndRepair(wire.serverText(), standin.saPassword());
}

TEST(CurrentServerUnderTheSamePolicy, StillEncryptsEverything)
{
    const StandinFixture standin;
    const WireRecorder wire(standin.port());
    testing::logOnListAndRepair(wire.serverText(), standin.saPassword());
    testing::expectOnTheWire(wire, standin.saPassword(), {false, false});
}

}  // namespace
}  // namespace famenu
