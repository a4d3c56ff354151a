// The log-on's decisions on the wire, through the real FreeTDS driver, a recording relay and
// the stand-in, with its browser service for named instances. This binary's driver list
// (CMakeLists.txt) also registers FreeTDS as "SQL Server", the built-in Windows driver that
// cannot insist on encryption, so that its road can be taken here.
#include "db/log_on.h"

#include "db/db_error.h"
#include "db/odbc_handles.h"
#include "login/login_connection.h"
#include "server/browser.h"
#include "support/encrypted_session_checks.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"
#include "support/wire_recorder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace famenu {
namespace {

using standin::EncryptionSetting;
using testing::StandinConfig;
using testing::StandinFixture;
using testing::WireRecorder;

constexpr const char* kAnotherMachine = "127.0.0.2";
constexpr std::uint16_t kBrowserPort = 1434;  // where the drivers and the tool ask
constexpr const char* kInstance = "W7SQL";
constexpr unsigned char kPreLoginPacket = 0x12;
// The built-in driver's name gets Microsoft's quoting, which doubles a '}' that FreeTDS
// behind it would keep: a password without one.
constexpr const char* kPassword = "Demo;2008";

std::uint16_t relayPort(const WireRecorder& wire)
{
    const std::string text = wire.serverText();
    return static_cast<std::uint16_t>(std::stoi(text.substr(text.find(',') + 1)));
}

// Every question asked, with its doubt; answered from the script.
struct Questions {
    std::vector<std::pair<std::string, EncryptionDoubt>> asked;
    bool answer = false;

    ObfuscatedLogOnConsent consent()
    {
        return [this](std::string_view server, EncryptionDoubt doubt) {
            asked.emplace_back(std::string(server), doubt);
            return answer;
        };
    }
};

// A log-on through the drivers named, disconnected again at the end of the test.
class LogOnTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (connection)
            SQLDisconnect(connection.get());
    }

    void logOn(const std::vector<std::string>& drivers, const std::string& server,
               const std::string& password)
    {
        connection =
            logOnThroughDrivers(environment.get(), drivers, {server, "SA", password, "master"}, consent);
    }

    odbc::EnvironmentHandle environment = odbc::allocateEnvironment();
    odbc::ConnectionHandle connection;
    Questions questions;
    ObfuscatedLogOnConsent consent = questions.consent();
};

// Nothing but pre-logins on the wire: no log-in record, so no password.
void expectPreLoginsAlone(const WireRecorder& wire)
{
    const auto types = testing::packetTypes(wire.fromClient());
    EXPECT_EQ(std::count(types.begin(), types.end(), kPreLoginPacket),
              static_cast<std::ptrdiff_t>(types.size()))
        << ::testing::PrintToString(types);
}

// The built-in driver sends the password as its defaults have it: encrypted only where the
// server offers TLS. Towards another machine it goes without a question only after the
// server was seen offering TLS.
TEST_F(LogOnTest, BuiltInDriverLogsOnElsewhereWithoutAQuestionOnlyWhereTlsWasSeen)
{
    const StandinFixture standin(StandinConfig{.saPassword = kPassword});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    logOn({"SQL Server"}, wire.serverText(), standin.saPassword());
    EXPECT_TRUE(connection);
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(LogOnTest, BuiltInDriverAsksBeforeANamedInstanceElsewhereThatCannotEncrypt)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .encryption = EncryptionSetting::Off});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    const standin::Browser browser(kAnotherMachine, kBrowserPort, kInstance, relayPort(wire));
    const std::string server = std::string(kAnotherMachine) + "\\" + kInstance;

    EXPECT_THROW(logOn({"SQL Server"}, server, standin.saPassword()), LogOnDeclined);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].first, server) << "the name as typed";
    EXPECT_EQ(questions.asked[0].second, EncryptionDoubt::CannotEncrypt);
    EXPECT_FALSE(wire.fromClient().empty()) << "the probe reached the instance's port";
    expectPreLoginsAlone(wire);

    questions.answer = true;
    logOn({"SQL Server"}, server, standin.saPassword());
    EXPECT_TRUE(connection);
}

// An instance the browser does not know: the probe cannot tell, so the user is asked in
// those words, and No sends nothing at all.
TEST_F(LogOnTest, BuiltInDriverAsksWhereEncryptionCannotBeConfirmed)
{
    const StandinFixture standin(StandinConfig{.saPassword = kPassword});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    const standin::Browser browser(kAnotherMachine, kBrowserPort, kInstance, relayPort(wire));

    EXPECT_THROW(logOn({"SQL Server"}, std::string(kAnotherMachine) + "\\NOSUCH", standin.saPassword()),
                 LogOnDeclined);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].second, EncryptionDoubt::CannotConfirm);
    EXPECT_TRUE(wire.fromClient().empty());
    const std::string text = obfuscatedLogOnQuestion("h\\NOSUCH", EncryptionDoubt::CannotConfirm);
    EXPECT_NE(text.find("无法确认"), std::string::npos) << text;
    EXPECT_NE(text.find("Cannot confirm that the connection"), std::string::npos) << text;
}

TEST_F(LogOnTest, BuiltInDriverLogsOnToANamedInstanceOfThisMachineWithoutAQuestion)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .encryption = EncryptionSetting::Off});
    const standin::Browser browser("127.0.0.1", kBrowserPort, kInstance, standin.port());
    logOn({"SQL Server"}, std::string("127.0.0.1\\") + kInstance, standin.saPassword());
    EXPECT_TRUE(connection);
    EXPECT_TRUE(questions.asked.empty());
}

// A '}' the built-in driver cannot take: the user hears that before any question about
// sending it without encryption, and nothing reaches the server, not even a pre-login.
TEST_F(LogOnTest, BuiltInDriverRefusesABraceBeforeAskingAnything)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = "Demo}2008", .encryption = EncryptionSetting::Off});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    questions.answer = true;
    try {
        logOn({"SQL Server"}, wire.serverText(), standin.saPassword());
        FAIL() << "the log-on went ahead";
    } catch (const DbError& error) {
        EXPECT_EQ(error.sqlState(), "HY024") << error.what();
    }
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(wire.fromClient().empty());
}

// A handshake broken once on the way (what a party in the middle causes) ends the log-on:
// the next, weaker driver would log on with less protection, and never gets the chance.
TEST_F(LogOnTest, AFailureInTheHandshakeEndsTheLogOnWithoutAWeakerDriver)
{
    const StandinFixture standin;
    const WireRecorder wire(standin.port(), testing::Relay::SpoilFirstTlsHandshake);
    try {
        logOn({"FreeTDS", "SQL Server"}, wire.serverText(), standin.saPassword());
        FAIL() << "expected the handshake's failure";
    } catch (const DbError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("TLS"), std::string::npos) << text;
        EXPECT_EQ(text.find("SQL Server:"), std::string::npos) << "no other driver tried: " << text;
    }
    EXPECT_FALSE(connection);
    EXPECT_TRUE(standin.batches().empty());
}

// A server that demands TLS before any TDS: FreeTDS and the built-in driver cannot speak it,
// and the log-on says that ODBC Driver 18 is needed, the built-in driver before sending anything.
TEST_F(LogOnTest, AServerDemandingStrictEncryptionIsNamedWithTheDriverItNeeds)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .encryption = EncryptionSetting::Strict});
    for (const char* driver : {"FreeTDS", "SQL Server"}) {
        const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
        try {
            logOn({driver}, wire.serverText(), standin.saPassword());
            ADD_FAILURE() << driver << " logged on";
        } catch (const DbError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("strict encryption"), std::string::npos) << driver << ": " << text;
            EXPECT_NE(text.find("ODBC Driver 18"), std::string::npos) << driver << ": " << text;
        }
        EXPECT_TRUE(questions.asked.empty()) << driver;
        EXPECT_EQ(wire.fromClient().find(testing::obfuscatedAsInLogin7(standin.saPassword())),
                  std::string::npos);
    }
}

// Through the login window's own log-on and the FreeTDS driver.
class NamedInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { CloseDbConnection(connection); }

    testing::ScriptedMessages messages;
    DbConnection connection;
};

TEST_F(NamedInstanceTest, ElsewhereWithoutTlsTheUserIsAskedAndNoSendsNoPassword)
{
    const StandinFixture standin(StandinConfig{.encryption = EncryptionSetting::Off});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    const standin::Browser browser(kAnotherMachine, kBrowserPort, kInstance, relayPort(wire));
    const std::string server = std::string(kAnotherMachine) + "\\" + kInstance;

    messages.answer({MessageAnswer::No});
    EXPECT_FALSE(OpenDbConnection(connection, server, "SA", standin.saPassword(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, obfuscatedLogOnQuestion(server, EncryptionDoubt::CannotEncrypt));
    expectPreLoginsAlone(wire);

    testing::logOnListAndRepairAfterYes(server, standin.saPassword());
}

TEST_F(NamedInstanceTest, OnThisMachineWithoutTlsNoQuestionIsAsked)
{
    const StandinFixture standin(StandinConfig{.encryption = EncryptionSetting::Off});
    const standin::Browser browser("127.0.0.1", kBrowserPort, kInstance, standin.port());
    EXPECT_TRUE(OpenDbConnection(connection, std::string("(local)\\") + kInstance, "SA", standin.saPassword(),
                                 messages));
    EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(NamedInstanceTest, AnUnknownInstanceGivesTheDriversOwnMessage)
{
    const StandinFixture standin(StandinConfig{.encryption = EncryptionSetting::Off});
    const WireRecorder wire(standin.port(), testing::Relay::Faithful, kAnotherMachine);
    const standin::Browser browser(kAnotherMachine, kBrowserPort, kInstance, relayPort(wire));
    EXPECT_FALSE(OpenDbConnection(connection, std::string(kAnotherMachine) + "\\NOSUCH", "SA",
                                  standin.saPassword(), messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly) << "a failure, not a question";
    EXPECT_NE(messages.shown()[0].text.find("[FreeTDS]"), std::string::npos) << messages.shown()[0].text;
    EXPECT_TRUE(wire.fromClient().empty());
}

}  // namespace
}  // namespace famenu
