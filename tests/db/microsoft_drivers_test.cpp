// The log-on against drivers that answer as Microsoft's do: this binary's driver list
// (CMakeLists.txt) registers the project's scripted driver as "ODBC Driver 17 for SQL Server"
// and FreeTDS as the built-in "SQL Server". The scripted driver records every connection
// string it is given and answers with the records a test writes for it; each answer below
// names the public report it is taken from.
#include "db/db_error.h"
#include "db/log_on.h"
#include "db/odbc_handles.h"
#include "support/standin_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

using testing::StandinConfig;
using testing::StandinFixture;

constexpr const char* kDriver17 = "ODBC Driver 17 for SQL Server";
constexpr const char* kBuiltIn = "SQL Server";
// The built-in driver cannot take a '}' in a password: one without.
constexpr const char* kPassword = "Demo;2008";

class MicrosoftDrivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("famenu-scripted-driver-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("FAMENU_SCRIPTED_DRIVER_DIR", folder_.c_str(), 1);
    }

    void TearDown() override
    {
        if (connection)
            SQLDisconnect(connection.get());
        unsetenv("FAMENU_SCRIPTED_DRIVER_DIR");
        std::filesystem::remove_all(folder_);
    }

    // The scripted driver's answer: SQLSTATE, native number, text; one record a row.
    void answer(const std::vector<std::tuple<std::string, int, std::string>>& records)
    {
        std::ofstream out(folder_ / "answer");
        for (const auto& [state, native, text] : records)
            out << state << '\t' << native << '\t' << text << '\n';
    }

    // The connection strings the scripted driver was given, one a log-on.
    std::vector<std::string> given() const
    {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "given");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void logOn(const StandinFixture& standin, const std::vector<std::string>& drivers)
    {
        connection = logOnThroughDrivers(environment.get(), drivers, standin.settings(), consent);
    }

    std::string failureOf(const StandinFixture& standin, const std::vector<std::string>& drivers)
    {
        try {
            logOn(standin, drivers);
        } catch (const DbError& error) {
            return error.what();
        }
        ADD_FAILURE() << "the log-on succeeded";
        return {};
    }

    odbc::EnvironmentHandle environment = odbc::allocateEnvironment();
    odbc::ConnectionHandle connection;
    std::vector<EncryptionDoubt> asked;
    ObfuscatedLogOnConsent consent = [this](std::string_view, EncryptionDoubt doubt) {
        asked.push_back(doubt);
        return false;
    };

private:
    std::filesystem::path folder_;
};

// Driver 17 refuses SQL Server 2000 (microsoft/msphpsql#1105; vscode-mssql#880): its
// pre-login answer leaves it out, and the built-in driver serves it.
TEST_F(MicrosoftDrivers, SqlServer2000IsReachedThroughTheBuiltInDriverAlone)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .version = *standin::parseServerVersion("2000")});
    answer({{"08001", 0,
             "ODBC Driver 17 for SQL Server does not support connections to SQL Server 2000 or "
             "earlier versions."},
            {"08001", 0, "Client unable to establish connection"}});
    logOn(standin, {kDriver17, kBuiltIn});
    EXPECT_TRUE(connection);
    EXPECT_TRUE(given().empty()) << given().front();
    EXPECT_TRUE(asked.empty());
}

// Only drivers that refuse the server's release: the log-on says so, and sends nothing.
TEST_F(MicrosoftDrivers, NoInstalledDriverServingTheReleaseIsSaidInPlainWords)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .version = *standin::parseServerVersion("2000")});
    const std::string text = failureOf(standin, {kDriver17});
    EXPECT_NE(text.find("SQL Server 2000"), std::string::npos) << text;
    EXPECT_TRUE(given().empty());
}

// Where the pre-login told another release, the driver's own refusal still lets the next
// driver try, and the refused driver was given the log-on once.
TEST_F(MicrosoftDrivers, ADriverThatRefusesTheReleaseGivesWayToTheNextOne)
{
    const StandinFixture standin(StandinConfig{.saPassword = kPassword});
    answer({{"08001", 0,
             "ODBC Driver 17 for SQL Server does not support connections to SQL Server 2000 or "
             "earlier versions."},
            {"08001", 0, "Client unable to establish connection"}});
    logOn(standin, {kDriver17, kBuiltIn});
    EXPECT_TRUE(connection);
    EXPECT_EQ(given().size(), 1u);
}

struct DisagreeingServer {
    const char* name;
    const char* preLogin;  // the release the pre-login answer reports
    const char* logIn;     // the release that answers the log-in
    std::size_t givenToDriver17;
};

class ServerWhosePreLoginAndLogInDisagree : public MicrosoftDrivers,
                                            public ::testing::WithParamInterface<DisagreeingServer> {};

// The pre-login picks the drivers; the log-in that then answers as another release is no
// fault of the tool's. Told 2000, Driver 17 is left out and the built-in driver logs on to
// what turns out to be 2019; told 2019, Driver 17 is given the log-on, refuses the 2000 that
// answers it, and the built-in driver takes over. Either way one log-on, no question.
TEST_P(ServerWhosePreLoginAndLogInDisagree, LogsOnThroughADriverThatServesWhatAnswers)
{
    const StandinConfig config{.saPassword = kPassword,
                               .version = *standin::parseServerVersion(GetParam().logIn),
                               .preLoginVersion = standin::parseServerVersion(GetParam().preLogin)};
    const StandinFixture standin(config);
    answer({{"08001", 0,
             "ODBC Driver 17 for SQL Server does not support connections to SQL Server 2000 or "
             "earlier versions."},
            {"08001", 0, "Client unable to establish connection"}});
    logOn(standin, {kDriver17, kBuiltIn});
    ASSERT_TRUE(connection);
    EXPECT_EQ(given().size(), GetParam().givenToDriver17);
    EXPECT_TRUE(asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Releases, ServerWhosePreLoginAndLogInDisagree,
                         ::testing::Values(DisagreeingServer{"Says2000Is2019", "2000", "2019", 0},
                                           DisagreeingServer{"Says2019Is2000", "2019", "2000", 1}),
                         [](const auto& row) { return std::string(row.param.name); });

// "Login timeout expired" beside a refused connection or an unknown host is not a time-out
// (dbt-msft/dbt-sqlserver#86; microsoft/msphpsql#1023, 0x2AF9 = 11001): the next driver tries.
TEST_F(MicrosoftDrivers, ANotReachedBesideLoginTimeoutExpiredLetsTheNextDriverTry)
{
    const StandinFixture standin(StandinConfig{.saPassword = kPassword});
    for (const int socketError : {10061, 11001}) {
        answer({{"HYT00", 0, "Login timeout expired"},
                {"08001", socketError, "TCP Provider: No connection could be made."},
                {"08001", socketError, "A network-related or instance-specific error has occurred."}});
        logOn(standin, {kDriver17, kBuiltIn});
        EXPECT_TRUE(connection) << socketError;
        SQLDisconnect(connection.get());
        connection = {};
    }
}

struct AdviceCase {
    const char* name;
    std::vector<std::tuple<std::string, int, std::string>> records;
    const char* advice;  // a part of the added line
};

class MicrosoftDriversAdvice : public MicrosoftDrivers, public ::testing::WithParamInterface<AdviceCase> {};

// The failure ends with the driver's own words and one added line that says what to do.
TEST_P(MicrosoftDriversAdvice, FollowsTheDriversWords)
{
    const StandinFixture standin(StandinConfig{.saPassword = kPassword});
    answer(GetParam().records);
    const std::string text = failureOf(standin, {kDriver17});
    const std::string& last = std::get<2>(GetParam().records.back());
    ASSERT_NE(text.find(last), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().advice, text.find(last)), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MicrosoftDriversAdvice,
    ::testing::Values(
        // microsoft/msphpsql#679 (a named instance not found), the browser's -1.
        AdviceCase{
            "InstanceNotFound",
            {{"HYT00", 0, "Login timeout expired"},
             {"08001", -1,
              "SQL Server Network Interfaces: Error Locating Server/Instance Specified [xFFFFFFFF]. "}},
            "SQL Server Browser"},
        // SChannel's SEC_E_ALGORITHM_MISMATCH (0x80090331), as Windows 7 without TLS 1.2 meets it.
        AdviceCase{"NoCommonTlsVersion",
                   {{"08001", -2146893007,
                     "SSL Provider: The client and server cannot communicate, because they do not possess a "
                     "common algorithm."},
                    {"08001", -2146893007, "Client unable to establish connection"}},
                   "TLS 1.2"},
        // 18452: SQL Server log-ins switched off (Windows authentication only).
        AdviceCase{"SqlServerLogInsOff",
                   {{"28000", 18452,
                     "Login failed. The login is from an untrusted domain and cannot be used with Windows "
                     "authentication."}},
                   "mixed mode"},
        // 18470: the log-in is disabled.
        AdviceCase{"SaDisabled",
                   {{"28000", 18470, "Login failed for user 'sa'. Reason: The account is disabled."}},
                   "ALTER LOGIN sa ENABLE"}),
    [](const auto& row) { return std::string(row.param.name); });

// A server that speaks TLS 1.0 only: Driver 17 encrypts the log-in whatever Encrypt says, so
// no retry without TLS, no question; the message says what to change.
TEST_F(MicrosoftDrivers, OldTlsOnlyEndsWithWhatToChangeAndNoRetry)
{
    const StandinFixture standin(
        StandinConfig{.saPassword = kPassword, .version = *standin::parseServerVersion("2005")});
    // microsoft/msphpsql#339: Driver 13 to SQL Server 2005, the connection reset (0x2746).
    answer({{"08001", 10054, "TCP Provider: Error code 0x2746"},
            {"08001", 10054, "Client unable to establish connection"}});
    const std::string text = failureOf(standin, {kDriver17, kBuiltIn});
    EXPECT_NE(text.find("TLS"), std::string::npos) << text;
    EXPECT_NE(text.find("share no TLS version"), std::string::npos) << text;
    EXPECT_EQ(given().size(), 1u) << "no second log-on without TLS";
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(standin.batches().empty());
}

}  // namespace
}  // namespace famenu
