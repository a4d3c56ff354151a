/*
 * Checks, as pure string functions, how a typed server name is split into host, instance and port,
 * how buildConnectionString quotes each value and adds the keywords for each driver and encryption
 * demand, which values it refuses, and which installed drivers are tried in what order. Each
 * parameterized suite takes a table of input and expected output, so a new rule needs only a new
 * row. The expected strings are compared whole, so keyword order and the trailing semicolon are
 * part of each contract.
 */
#include "db/connection_string.h"

#include "db/db_error.h"
#include "db/odbc_driver.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

// One row of the address table: the text as typed, then the host, instance and port expected back.
// An empty instance or port means that part is expected empty, not defaulted.
struct AddressCase {
    const char* typed;
    const char* host;
    const char* instance;
    const char* port;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Each part is compared on its own, so a failure names the part that went wrong rather than only
// the row.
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

// Short names keep the table rows compact; the one Strict row spells its demand out.
constexpr EncryptionDemand kWhole = EncryptionDemand::WholeConnection;
constexpr EncryptionDemand kNoTls = EncryptionDemand::ServerCannotEncrypt;

// User sa and database master are fixed, so across the expected strings only the server, the
// password and the driver's own keywords vary. The arguments follow the aggregate's field order.
ConnectionSettings settingsWith(std::string server, std::string password)
{
    return ConnectionSettings{std::move(server), "sa", std::move(password), "master"};
}

// The name becomes the generated test name through the lambda that ends the instantiation. It must
// therefore be unique and use only letters, digits and underscores.
struct StringCase {
    const char* name;
    const char* server;
    const char* password;
    const char* driver;
    EncryptionDemand demand;
    const char* expected;
};

class ConnectionStringTest : public ::testing::TestWithParam<StringCase> {};

// The test passes c.driver as the exact driver name, so the choice of quoting and extra keywords
// depends on that string alone.
TEST_P(ConnectionStringTest, QuotesEveryValueForTheDriver)
{
    const StringCase& c = GetParam();
    EXPECT_EQ(buildConnectionString(settingsWith(c.server, c.password), c.driver, c.demand), c.expected);
}

// FreeTDS ends a braced value at the first "};" and keeps a doubled brace as two, so its
// values go in braces unchanged; Microsoft's drivers double a closing brace. Each driver
// that can gets the settings that insist on the whole connection encrypted with a
// self-signed certificate, and, for a server that cannot encrypt, the settings that log
// on without TLS; the built-in driver keeps its defaults either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringTest,
    ::testing::Values(
        StringCase{"FreeTdsLocal", "(local)", "x", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={1433};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"FreeTdsPort", "127.0.0.1,50123", "x", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={50123};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"FreeTdsInstanceAsksBrowser", "tcp:dbhost\\SQLEXPRESS", "x", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={dbhost\\SQLEXPRESS};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"FreeTdsEmptyPassword", "dbhost", "", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"FreeTdsSpecialCharacters", "dbhost", "Demo;2008}", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={Demo;2008}};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{
            "FreeTdsKeywordInPassword", "dbhost", "{a=b}c;UID=x", "FreeTDS", kWhole,
            "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={{a=b}c;UID=x};DATABASE={master};"
            "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"FreeTdsServerWithSemicolon", "db;host=x,1500", "x", "FreeTDS", kWhole,
                   "DRIVER={FreeTDS};SERVER={db;host=x};PORT={1500};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"},
        StringCase{"Driver18", "tcp:dbhost\\INST,1500", "Demo;2008}", "ODBC Driver 18 for SQL Server", kWhole,
                   "DRIVER={ODBC Driver 18 for SQL Server};Server={tcp:dbhost\\INST,1500};UID={sa};"
                   "PWD={Demo;2008}}};DATABASE={master};Encrypt={Mandatory};TrustServerCertificate={yes};"},
        StringCase{
            "Driver18WithoutTls", "dbhost", "x", "ODBC Driver 18 for SQL Server", kNoTls,
            "DRIVER={ODBC Driver 18 for SQL Server};Server={dbhost};UID={sa};PWD={x};DATABASE={master};"
            "Encrypt={Optional};TrustServerCertificate={yes};"},
        StringCase{"Driver17", "(local)", "a}};b{", "ODBC Driver 17 for SQL Server", kWhole,
                   "DRIVER={ODBC Driver 17 for SQL Server};Server={(local)};UID={sa};PWD={a}}}};b{};"
                   "DATABASE={master};Encrypt={yes};TrustServerCertificate={yes};"},
        StringCase{
            "Driver17WithoutTls", "dbhost", "x", "ODBC Driver 17 for SQL Server", kNoTls,
            "DRIVER={ODBC Driver 17 for SQL Server};Server={dbhost};UID={sa};PWD={x};DATABASE={master};"
            "Encrypt={no};TrustServerCertificate={yes};"},
        StringCase{"FreeTdsWithoutTls", "dbhost", "x", "FreeTDS", kNoTls,
                   "DRIVER={FreeTDS};SERVER={dbhost};PORT={1433};UID={sa};PWD={x};DATABASE={master};"
                   "TDS_Version={7.4};ClientCharset={UTF-8};Encryption={off};"},
        StringCase{"BuiltInDriver", ".", "", "SQL Server", kWhole,
                   "DRIVER={SQL Server};Server={.};UID={sa};PWD={};DATABASE={master};"},
        StringCase{"BuiltInDriverWithoutTls", ".", "", "SQL Server", kNoTls,
                   "DRIVER={SQL Server};Server={.};UID={sa};PWD={};DATABASE={master};"},
        // TLS before any TDS, for a server that forces strict encryption.
        StringCase{
            "Driver18Strict", "dbhost", "x", "ODBC Driver 18 for SQL Server", EncryptionDemand::Strict,
            "DRIVER={ODBC Driver 18 for SQL Server};Server={dbhost};UID={sa};PWD={x};DATABASE={master};"
            "Encrypt={Strict};TrustServerCertificate={yes};"},
        // The Native Client drivers take Encrypt yes/no and TrustServerCertificate.
        StringCase{
            "NativeClient10", "dbhost", "x", "SQL Server Native Client 10.0", kWhole,
            "DRIVER={SQL Server Native Client 10.0};Server={dbhost};UID={sa};PWD={x};DATABASE={master};"
            "Encrypt={yes};TrustServerCertificate={yes};"},
        StringCase{"SqlNativeClientWithoutTls", "dbhost", "x", "SQL Native Client", kNoTls,
                   "DRIVER={SQL Native Client};Server={dbhost};UID={sa};PWD={x};DATABASE={master};"
                   "Encrypt={no};TrustServerCertificate={yes};"}),
    [](const auto& row) { return std::string(row.param.name); });

// The password in the row "FreeTdsSpecialCharacters" ends in "}" without a following ";" and is
// accepted unchanged. Only the pair "};" is refused, in the server value as well as in the
// password.
TEST(ConnectionString, RefusesAValueFreeTdsWouldCutShort)
{
    // "};" would end the password early and let the rest add a keyword.
    try {
        buildConnectionString(settingsWith("dbhost", "x};UID={evil"), "FreeTDS", kWhole);
        // FAIL() is reached only when no exception was thrown. An exception of any other type
        // escapes the try and is reported by gtest as a failure.
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        // The message must describe the fault without echoing any part of the value, because it
        // may be shown or logged.
        EXPECT_EQ(std::string(error.what()).find("evil"), std::string::npos)
            << "the message must not quote it";
    }
    // The server value, which goes into SERVER={...}, obeys the same rule as the password.
    EXPECT_THROW(buildConnectionString(settingsWith("db};host", "x"), "FreeTDS", kWhole), DbError);
}

// The built-in driver's documentation gives no escape for '}' inside braces: a password
// with one is refused in plain words, not sent cut.
TEST(ConnectionString, RefusesABraceTheBuiltInDriverWouldCutAt)
{
    try {
        // "Demo}2008" has no "};" and would pass for FreeTDS. It is refused here only because the
        // driver is the built-in one.
        buildConnectionString(settingsWith("dbhost", "Demo}2008"), "SQL Server", kWhole);
        FAIL() << "expected DbError";
    } catch (const DbError& error) {
        const std::string text = error.what();
        // The message must quote the brace it objects to and name a driver that can take it.
        EXPECT_NE(text.find("\"}\""), std::string::npos) << text;
        EXPECT_NE(text.find("ODBC Driver 18"), std::string::npos) << text;
        EXPECT_EQ(text.find("Demo"), std::string::npos) << "the message must not quote the password";
    }
    // The lowercase driver name shows that the built-in driver is recognized without regard to
    // case. The server value is checked too, and the demand makes no difference.
    EXPECT_THROW(buildConnectionString(settingsWith("db}host", "x"), "sql server", kNoTls), DbError);
    // The same password goes through with a Microsoft driver, which doubles the closing brace
    // instead of refusing it.
    EXPECT_NO_THROW(
        buildConnectionString(settingsWith("dbhost", "Demo}2008"), "ODBC Driver 17 for SQL Server", kWhole));
}

TEST(ConnectionString, MaskedFormHidesOnlyThePassword)
{
    const ConnectionSettings settings = settingsWith("dbhost,1500", "Demo;2008}");
    const std::string masked = maskedConnectionString(settings, "FreeTDS", kWhole);
    // The password text must be absent from the masked form.
    EXPECT_EQ(masked.find("Demo"), std::string::npos);
    // This prefix shows that the server was still resolved, with the port split off, and that
    // every keyword before PWD was kept. What follows "PWD={" is left unpinned.
    EXPECT_NE(masked.find("SERVER={dbhost};PORT={1500};UID={sa};PWD={"), std::string::npos);
}

using Names = std::vector<std::string>;

// chooseDrivers keeps only installed drivers that appear in the preference list, ordered by the
// preference list rather than by install order. It matches names without regard to case but
// returns the installed spelling, and it drops unknown drivers. An empty or unrelated install list
// gives an empty result.
TEST(DriverChoice, TakesEveryPreferredDriverThatIsInstalledInTheOrderOfPreference)
{
    constexpr std::array<std::string_view, 3> kPreference = {"FreeTDS", "ODBC Driver 18 for SQL Server",
                                                             "ODBC Driver 17 for SQL Server"};
    // Installed as 17 then FreeTDS, the result is FreeTDS then 17, because FreeTDS comes first in
    // kPreference.
    EXPECT_EQ(chooseDrivers({"ODBC Driver 17 for SQL Server", "FreeTDS"}, kPreference),
              (Names{"FreeTDS", "ODBC Driver 17 for SQL Server"}));
    EXPECT_EQ(chooseDrivers({"PostgreSQL", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"},
                            kPreference),
              (Names{"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server"}));
    EXPECT_EQ(chooseDrivers({"freetds"}, kPreference), Names{"freetds"}) << "installed spelling is kept";
    EXPECT_EQ(chooseDrivers({"PostgreSQL", "SQLite3"}, kPreference), Names{});
    EXPECT_EQ(chooseDrivers({}, kPreference), Names{});
}

TEST(DriverChoice, PlatformPreference)
{
    const auto kPreference = preferredDrivers();
    // ASSERT rather than EXPECT, so that the indexing below never reads past a short list.
    ASSERT_GE(kPreference.size(), 3u);
#ifdef _WIN32
    EXPECT_EQ(kPreference[0], "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(kPreference[1], "ODBC Driver 17 for SQL Server");
    // On Windows the list goes on past the first two. Driver 17 is installed here and 18 is not,
    // and the result is 17, Native Client 10.0, SQL Native Client, then the built-in driver. Those
    // older drivers therefore follow in that order.
    EXPECT_EQ(chooseDrivers({"SQL Server", "SQL Server Native Client 10.0", "ODBC Driver 17 for SQL Server",
                             "SQL Native Client"},
                            kPreference),
              (Names{"ODBC Driver 17 for SQL Server", "SQL Server Native Client 10.0", "SQL Native Client",
                     "SQL Server"}));
#else
    EXPECT_EQ(kPreference[0], "FreeTDS");
    EXPECT_EQ(kPreference[1], "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(kPreference[2], "ODBC Driver 17 for SQL Server");
    EXPECT_EQ(chooseDrivers({"ODBC Driver 18 for SQL Server", "FreeTDS"}, kPreference),
              (Names{"FreeTDS", "ODBC Driver 18 for SQL Server"}));
#endif
}

}  // namespace
}  // namespace famenu
