// What crosses the wire when the tool logs on as SA, through the real FreeTDS driver, a
// recording relay and the stand-in playing each server release and encryption setting:
// nothing of the session in clear wherever the server can encrypt; the password merely
// obfuscated only where it cannot, and then, towards another machine, only after the
// user's Yes, with nothing sent before the answer.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "support/encrypted_session_checks.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"
#include "support/wire_recorder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

using standin::EncryptionSetting;
using testing::StandinConfig;
using testing::StandinFixture;
using testing::WireExpectation;
using testing::WireRecorder;

constexpr unsigned char kPreLoginPacket = 0x12;
constexpr unsigned char kLogin7Packet = 0x10;
constexpr const char* kAnotherMachine = "127.0.0.2";

standin::ServerVersion release(const char* year)
{
    return year == nullptr ? standin::currentServerVersion() : *standin::parseServerVersion(year);
}

struct EncryptionCase {
    const char* name;
    const char* release;  // nullptr: a current server
    EncryptionSetting server;
    WireExpectation onTheWire;
};

class EncryptedConnectionTest : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(EncryptedConnectionTest, LogsOnAndRepairsWhileTheWireShowsOnlyWhatTheServerLeavesInClear)
{
    const EncryptionCase& c = GetParam();
    StandinFixture standin(StandinConfig{.encryption = c.server, .version = release(c.release)});
    const WireRecorder wire(standin.port());
    testing::logOnListAndRepair(wire.serverText(), standin.saPassword());
    testing::expectOnTheWire(wire, standin.saPassword(), c.onTheWire);
}

// The rows in clear (on this machine: no question) show that the relay sees what the
// encrypted rows hide. FreeTDS here speaks TLS 1.0, so 2005 and 2008 encrypt too.
INSTANTIATE_TEST_SUITE_P(
    ServerReleases, EncryptedConnectionTest,
    ::testing::Values(EncryptionCase{"OldServerWithoutTls", nullptr, EncryptionSetting::Off, {true, true}},
                      EncryptionCase{"StockServer", nullptr, EncryptionSetting::Login, {false, false}},
                      EncryptionCase{
                          "ServerRequiringTls", nullptr, EncryptionSetting::Required, {false, false}},
                      EncryptionCase{"SqlServer2000", "2000", EncryptionSetting::Login, {true, true}},
                      EncryptionCase{"SqlServer2005Tls10", "2005", EncryptionSetting::Login, {false, false}},
                      EncryptionCase{"SqlServer2008Tls10", "2008", EncryptionSetting::Login, {false, false}},
                      EncryptionCase{"SqlServer2012", "2012", EncryptionSetting::Login, {false, false}},
                      EncryptionCase{"SqlServer2019", "2019", EncryptionSetting::Login, {false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EncryptedConnection, AFailedHandshakeIsNamedAtOnceAndThePasswordIsNeverSent)
{
    const StandinFixture standin;
    testing::expectSpoiledHandshakeIsNamed(standin.port(), standin.saPassword());
}

// Answers the question and keeps what the client had sent by then.
class AnsweringMessages : public testing::ScriptedMessages {
public:
    AnsweringMessages(const WireRecorder& wire, MessageAnswer answer) : wire_(wire)
    {
        this->answer({answer});
    }

    MessageAnswer show(const Message& message) override
    {
        if (isQuestion(message.style))
            sentBeforeTheAnswer = wire_.fromClient();
        return ScriptedMessages::show(message);
    }

    std::string sentBeforeTheAnswer;

private:
    const WireRecorder& wire_;
};

class ServerWithoutTlsElsewhere : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    StandinFixture standin{StandinConfig{.encryption = EncryptionSetting::Off}};
    WireRecorder wire{standin.port(), testing::Relay::Faithful, kAnotherMachine};
    DbConnection connection;
};

TEST_F(ServerWithoutTlsElsewhere, AsksBeforeAnythingIsSentAndNoReturnsWithNothingSent)
{
    AnsweringMessages messages(wire, MessageAnswer::No);
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", standin.saPassword(), messages));

    ASSERT_EQ(messages.shown().size(), 1u) << "the question alone, no failure after No";
    const Message& question = messages.shown().front();
    EXPECT_EQ(question.style, MessageStyle::YesNoDefaultNo);
    EXPECT_EQ(question.text, obfuscatedLogOnQuestion(wire.serverText(), EncryptionDoubt::CannotEncrypt));
    EXPECT_NE(question.text.find("无法加密"), std::string::npos);
    EXPECT_NE(question.text.find("merely obfuscated"), std::string::npos);
    EXPECT_FALSE(connection.isOpen());

    // The pre-login exchanges went out (the recording is not empty); no log-in record.
    const std::string sent = wire.fromClient();
    ASSERT_FALSE(messages.sentBeforeTheAnswer.empty());
    const auto types = testing::packetTypes(sent);
    // What was read is pre-logins alone: the count below would pass on a recording it could not read.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(std::count(types.begin(), types.end(), kPreLoginPacket),
              static_cast<std::ptrdiff_t>(types.size()))
        << ::testing::PrintToString(types);
    EXPECT_EQ(std::count(types.begin(), types.end(), kLogin7Packet), 0) << "no log-in record at all";
    EXPECT_EQ(sent.find(testing::obfuscatedAsInLogin7(standin.saPassword())), std::string::npos);
    EXPECT_TRUE(standin.batches().empty());
}

TEST_F(ServerWithoutTlsElsewhere, YesLogsOnAsBeforeAndTheRepairWorksAndTheAnswerIsNotKept)
{
    AnsweringMessages first(wire, MessageAnswer::Yes);
    ASSERT_TRUE(OpenDbConnection(connection, wire.serverText(), "SA", standin.saPassword(), first));
    ASSERT_EQ(first.shown().size(), 1u);
    EXPECT_EQ(first.sentBeforeTheAnswer.find(testing::obfuscatedAsInLogin7(standin.saPassword())),
              std::string::npos);
    CloseDbConnection(connection);

    testing::logOnListAndRepairAfterYes(wire.serverText(), standin.saPassword());
    testing::expectOnTheWire(wire, standin.saPassword(), {true, true});
}

}  // namespace
}  // namespace famenu
