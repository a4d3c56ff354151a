#include "db/connection_string.h"

#include "db/db_error.h"
#include "db/odbc_driver.h"

#include <array>
#include <gtest/gtest.h>

namespace famenu {
namespace {

struct AddressCase {
    const char* typed;
    const char* host;
    const char* instance;
    const char* port;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, ResolvesWhatUsersType)
{
    const AddressCase& c = GetParam();
    const ServerAddress address = resolveServerAddress(c.typed);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.instance, c.instance);
    EXPECT_EQ(address.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(ServerForms, ServerAddressTest,
                         ::testing::Values(AddressCase{"(local)", "127.0.0.1", "", "1433"},
                                           AddressCase{".", "127.0.0.1", "", "1433"},
                                           AddressCase{"localhost", "127.0.0.1", "", "1433"},
                                           AddressCase{"LOCALHOST", "127.0.0.1", "", "1433"},
                                           AddressCase{"127.0.0.1", "127.0.0.1", "", "1433"},
                                           AddressCase{"dbhost", "dbhost", "", "1433"},
                                           AddressCase{"dbhost,14330", "dbhost", "", "14330"},
                                           AddressCase{" dbhost , 14330 ", "dbhost", "", "14330"},
                                           AddressCase{"dbhost\\SQLEXPRESS", "dbhost", "SQLEXPRESS", ""},
                                           AddressCase{"(local)\\W7", "127.0.0.1", "W7", ""},
                                           AddressCase{".\\W7,1500", "127.0.0.1", "W7", "1500"},
                                           AddressCase{"tcp:dbhost", "dbhost", "", "1433"},
                                           AddressCase{"TCP:dbhost,1500", "dbhost", "", "1500"},
                                           AddressCase{"tcp:(local)", "127.0.0.1", "", "1433"},
                                           AddressCase{"tcp:dbhost\\INST", "dbhost", "INST", ""}));

ConnectionSettings settingsWith(std::string server, std::string password)
{
    return ConnectionSettings{std::move(server), "sa", std::move(password), "master"};
}

struct StringCase {
    const char* name;
    const char* server;
    const char* password;
    const char* driver;
    const char* expected;
};

class ConnectionStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(ConnectionStringTest, QuotesEveryValueForTheDriver)
{
    const StringCase& c = GetParam();
    EXPECT_EQ(buildConnectionString(settingsWith(c.server, c.password), c.driver), c.expected);
}

// FreeTDS ends a braced value at the first "};" and keeps a doubled brace as two, so its
// values go in braces unchanged; Microsoft's drivers double a closing brace. Each driver
// gets the settings that encrypt at least the log-in whenever the server offers TLS and
// that accept a self-signed certificate and a server without TLS.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringTest,
    ::testing::Values(
        StringCase{"FreeTdsLocal", "(local)", "x", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={1433};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"FreeTdsPort", "127.0.0.1,50123", "x", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={50123};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"FreeTdsInstanceAsksBrowser", "tcp:dbhost\\SQLEXPRESS", "x", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={dbhost\\SQLEXPRESS};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"FreeTdsEmptyPassword", "dbhost", "", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"FreeTdsSpecialCharacters", "dbhost", "Demo;2008}", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={Demo;2008}};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{
            "FreeTdsKeywordInPassword", "dbhost", "{a=b}c;UID=x", "FreeTDS",
            "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={{a=b}c;UID=x};DATABASE={master};"
            "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"FreeTdsServerWithSemicolon", "db;host=x,1500", "x", "FreeTDS",
                   "DRIVER={FreeTDS};SERVER={db;host=x};PORT={1500};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"},
        StringCase{"Driver18", "tcp:dbhost\\INST,1500", "Demo;2008}", "ODBC Driver 18 for SQL Server",
                   "DRIVER={ODBC Driver 18 for SQL Server};Server={tcp:dbhost\\INST,1500};UID={sa};"
                   "PWD={Demo;2008}}};DATABASE={master};Encrypt={Optional};TrustServerCertificate={yes};"},
        StringCase{"Driver17", "(local)", "a}};b{", "ODBC Driver 17 for SQL Server",
                   "DRIVER={ODBC Driver 17 for SQL Server};Server={(local)};UID={sa};PWD={a}}}};b{};"
                   "DATABASE={master};Encrypt={no};TrustServerCertificate={yes};"},
        StringCase{"BuiltInDriver", ".", "", "SQL Server",
                   "DRIVER={SQL Server};Server={.};UID={sa};PWD={};DATABASE={master};"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ConnectionString, RefusesAValueFreeTdsWouldCutShort)
{
    // "};" would end the password early and let the rest add a keyword.
    try {
        buildConnectionString(settingsWith("dbhost", "x};UID={evil"), "FreeTDS");
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        EXPECT_EQ(std::string(error.what()).find("evil"), std::string::npos)
            << "the message must not quote it";
    }
    EXPECT_THROW(buildConnectionString(settingsWith("db};host", "x"), "FreeTDS"), DbError);
}

TEST(ConnectionString, MaskedFormHidesOnlyThePassword)
{
    const ConnectionSettings settings = settingsWith("dbhost,1500", "Demo;2008}");
    const std::string masked = maskedConnectionString(settings, "FreeTDS");
    EXPECT_EQ(masked.find("Demo"), std::string::npos);
    EXPECT_NE(masked.find("SERVER={dbhost};PORT={1500};UID={sa};PWD={"), std::string::npos);
}

TEST(DriverChoice, TakesTheFirstPreferredDriverThatIsInstalled)
{
    constexpr std::array<std::string_view, 3> kPreference = {"FreeTDS", "ODBC Driver 18 for SQL Server",
                                                             "ODBC Driver 17 for SQL Server"};
    EXPECT_EQ(chooseDriver({"ODBC Driver 17 for SQL Server", "FreeTDS"}, kPreference), "FreeTDS");
    EXPECT_EQ(chooseDriver({"PostgreSQL", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"},
                           kPreference),
              "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(chooseDriver({"freetds"}, kPreference), "freetds") << "installed spelling is kept";
    EXPECT_EQ(chooseDriver({"PostgreSQL", "SQLite3"}, kPreference), std::nullopt);
    EXPECT_EQ(chooseDriver({}, kPreference), std::nullopt);
}

TEST(DriverChoice, PlatformPreference)
{
    const auto preference = preferredDrivers();
    ASSERT_GE(preference.size(), 3u);
#ifdef _WIN32
    EXPECT_EQ(preference[0], "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(preference[1], "ODBC Driver 17 for SQL Server");
    EXPECT_EQ(preference[2], "SQL Server");
    EXPECT_EQ(chooseDriver({"SQL Server", "ODBC Driver 17 for SQL Server"}, preference),
              "ODBC Driver 17 for SQL Server");
#else
    EXPECT_EQ(preference[0], "FreeTDS");
    EXPECT_EQ(preference[1], "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(preference[2], "ODBC Driver 17 for SQL Server");
    EXPECT_EQ(chooseDriver({"ODBC Driver 18 for SQL Server", "FreeTDS"}, preference), "FreeTDS");
#endif
}

}  // namespace
}  // namespace famenu
