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
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace famenu {
namespace {

std::optional<std::string> namedInstance(const char* variable)
{
    const char* server = std::getenv(variable);
    if (server == nullptr || std::getenv("FAMENU_WINE_TEST_PLAIN_PASSWORD") == nullptr)
        return std::nullopt;
    return std::string(server);
}

// The named instances' password has no '}', which the built-in driver cannot take.
std::string password()
{
    return std::getenv("FAMENU_WINE_TEST_PLAIN_PASSWORD");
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

// A '}' in the password: the built-in driver cannot take it, and the user is told so before
// being asked whether to send it without encryption (and nothing is sent, so the stand-in's own
// password does not matter).
TEST_F(WineBuiltInDriver, RefusesABraceBeforeAskingAnything)
{
    const auto server = namedInstance("FAMENU_WINE_TEST_INSTANCE_ELSEWHERE");
    if (!server)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    messages.answer({MessageAnswer::Yes});
    EXPECT_FALSE(OpenDbConnection(connection, *server, "SA", "Wine;2008}", messages));
    ASSERT_EQ(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::OkOnly) << "a refusal, not a question";
    EXPECT_NE(messages.shown()[0].text.find("\"}\""), std::string::npos) << messages.shown()[0].text;
}

// FreeTDS as "ODBC Driver 18 for SQL Server", then as "SQL Server": a broken handshake ends
// the log-on, and the weaker driver never runs. Every handshake is broken: with Driver 18's
// name the log-on asks the server its release first, and that probe is the first connection.
TEST_F(WineLogOn, AFailureInTheHandshakeEndsTheLogOnWithoutAWeakerDriver)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_LOGIN");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    const testing::WireRecorder wire(standin->port, testing::Relay::SpoilTlsHandshake);
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", standin->password, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown()[0].text;
    EXPECT_NE(text.find("Adaptive Server connection failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("SQL Server:"), std::string::npos) << "no other driver tried: " << text;
    EXPECT_FALSE(connection.isOpen());
}

// The project's scripted driver as "ODBC Driver 17 for SQL Server", then FreeTDS as "SQL
// Server" (CMakeLists.txt). The driver, loaded by the host's 32-bit unixODBC, records each
// connection string in FAMENU_SCRIPTED_DRIVER_DIR and answers with the records a test writes
// there, as Microsoft's drivers word their failures (tests/db/log_in_failure_test.cpp names
// each record's public source). The stand-ins _PLAIN and _PLAIN2000 have a password without
// '}', which the built-in driver can take.
using Records = std::vector<std::tuple<std::string, int, std::string>>;

class WineMicrosoftDrivers : public WineLogOn {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("FAMENU_SCRIPTED_DRIVER_DIR");
        if (dir == nullptr || std::getenv("FAMENU_WINE_TEST_PLAIN_PASSWORD") == nullptr)
            GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
        // The driver reads the host's path; this side reaches it through drive Z:.
        folder_ = std::filesystem::path("Z:" + std::string(dir));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    void answer(const Records& records) const
    {
        std::ofstream out(folder_ / "answer", std::ios::binary);
        for (const auto& [state, native, text] : records)
            out << state << '\t' << native << '\t' << text << '\n';
    }

    std::vector<std::string> given() const
    {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "given", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool logOn(const char* variable)
    {
        const std::string server = std::getenv(variable);
        return OpenDbConnection(connection, server, "SA", std::getenv("FAMENU_WINE_TEST_PLAIN_PASSWORD"),
                                messages);
    }

private:
    std::filesystem::path folder_;
};

const Records kRefusesSqlServer2000 = {
    {"08001", 0,
     "[Microsoft][ODBC Driver 17 for SQL Server]ODBC Driver 17 for SQL Server does not support connections to "
     "SQL Server 2000 or earlier versions."},
    {"08001", 0, "[Microsoft][ODBC Driver 17 for SQL Server]Client unable to establish connection"}};

// The pre-login names 2000: Driver 17 is never given the log-on, the built-in driver logs on.
TEST_F(WineMicrosoftDrivers, SqlServer2000IsReachedThroughTheBuiltInDriverAlone)
{
    answer(kRefusesSqlServer2000);
    EXPECT_TRUE(logOn("FAMENU_WINE_TEST_SERVER_PLAIN2000")) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(given().empty()) << given().front();
    EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
}

struct WineRecordsCase {
    const char* name;
    Records records;
    bool builtInLogsOn;  // the next driver was let try, and logged on
    const char* shown;   // a part of the message shown otherwise
};

class WineMicrosoftDriversRecords : public WineMicrosoftDrivers,
                                    public ::testing::WithParamInterface<WineRecordsCase> {};

// Driver 17 is given the log-on of a current release and answers with the records: a server
// not reached (whatever HYT00 beside it) or a release refused lets the built-in driver try;
// anything else ends the log-on with Driver 17's words and, where one fits, what to do.
TEST_P(WineMicrosoftDriversRecords, LeadTheLogOnOn)
{
    answer(GetParam().records);
    EXPECT_EQ(logOn("FAMENU_WINE_TEST_SERVER_PLAIN"), GetParam().builtInLogsOn)
        << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(given().size(), 1u);
    if (GetParam().builtInLogsOn) {
        EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
        return;
    }
    ASSERT_EQ(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
    const std::string& text = messages.shown()[0].text;
    EXPECT_NE(text.find(std::get<2>(GetParam().records.back())), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().shown), std::string::npos) << text;
    EXPECT_EQ(text.find("\nSQL Server:\n"), std::string::npos) << "the built-in driver was tried: " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Records, WineMicrosoftDriversRecords,
    ::testing::Values(
        WineRecordsCase{"RefusedConnectionWithLoginTimeout",
                        {{"08001", 10061,
                          "TCP Provider: No connection could be made because the target machine "
                          "actively refused it."},
                         {"HYT00", 0, "Login timeout expired"},
                         {"08001", 10061, "A network-related or instance-specific error has occurred."}},
                        true,
                        ""},
        WineRecordsCase{
            "UnknownHost",
            {{"HYT00", 0, "Login timeout expired"}, {"08001", 11001, "TCP Provider: Error code 0x2AF9"}},
            true,
            ""},
        WineRecordsCase{"ReleaseRefusedAtLogIn", kRefusesSqlServer2000, true, ""},
        WineRecordsCase{"PasswordRefused",
                        {{"28000", 18456, "Login failed for user 'sa'."}},
                        false,
                        "Login failed for user"},
        WineRecordsCase{"SaDisabled",
                        {{"28000", 18470, "Login failed for user 'sa'. Reason: The account is disabled."}},
                        false,
                        "ALTER LOGIN sa ENABLE"},
        WineRecordsCase{
            "NoCommonTlsVersion",
            {{"08001", -2146893007,
              "SSL Provider: The client and server cannot communicate, because they do not possess a "
              "common algorithm."},
             {"08001", -2146893007, "Client unable to establish connection"}},
            false,
            "TLS 1.2"},
        WineRecordsCase{
            "LoginTimeoutAlone", {{"HYT00", 0, "Login timeout expired"}}, false, "Login timeout expired"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
