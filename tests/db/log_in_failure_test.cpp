#include "db/log_in_failure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

using odbc::DiagnosticRecord;

const DiagnosticRecord kUnableToConnect{"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"};
const DiagnosticRecord kConnectionFailed{"01000", 20002,
                                         "[FreeTDS][SQL Server]Adaptive Server connection failed"};

struct FailureCase {
    const char* name;
    std::vector<DiagnosticRecord> records;
    bool freeTds;
    bool namesEncryption;
};

class LogInFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The records are those FreeTDS 1.3 gave for each failure.
TEST_P(LogInFailureTest, NamesTheEncryptionOnlyWhereTheDriverHidesIt)
{
    const FailureCase& c = GetParam();
    const DbError error = logInFailure(c.records, c.freeTds);
    const std::string text = error.what();
    EXPECT_EQ(text.find("TLS") != std::string::npos, c.namesEncryption) << text;
    for (const DiagnosticRecord& record : c.records)
        EXPECT_NE(text.find(record.text), std::string::npos) << "the driver's words stay: " << text;
    EXPECT_EQ(error.sqlState(), c.records.front().sqlState);
    EXPECT_EQ(error.nativeError(), c.records.front().nativeError);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LogInFailureTest,
    ::testing::Values(
        FailureCase{"HandshakeRefused", {kUnableToConnect, kConnectionFailed}, true, true},
        FailureCase{"ServerLeftDuringTheHandshake",
                    {kUnableToConnect,
                     {"01000", 20017, "[FreeTDS][SQL Server]Unexpected EOF from the server"},
                     kConnectionFailed},
                    true,
                    true},
        FailureCase{"PasswordRefused",
                    {{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'sa'."}, kUnableToConnect},
                    true,
                    false},
        FailureCase{
            "NothingListens",
            {{"08S01", 20009,
              "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"},
             kUnableToConnect},
            true,
            false},
        FailureCase{"TimedOut",
                    {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}, kUnableToConnect},
                    true,
                    false},
        FailureCase{"AnotherDriversNumbers", {kUnableToConnect, kConnectionFailed}, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WithoutConnectionString, MasksEveryCopyAndEndsWhenTheMaskContainsTheString)
{
    const DbError echoed("bad: CS and CS", "08001", 1);
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "M").what(), "bad: M and M");
    // A password of eight stars masks to the same string; the search must still end.
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "CS").what(), "bad: CS and CS");
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "xCSx").what(), "bad: xCSx and xCSx");
    EXPECT_EQ(withoutConnectionString(echoed, "CS", "M").sqlState(), "08001");
}

TEST(RefusedLogIn, IsTheServersRefusalInEitherDriversWords)
{
    EXPECT_TRUE(isRefusedLogIn({{"28000", 18456, "[Microsoft][ODBC Driver 18 for SQL Server]Login failed"}}));
    EXPECT_TRUE(isRefusedLogIn({{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'SA'."},
                                {"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"}}));
    EXPECT_FALSE(isRefusedLogIn({kUnableToConnect, kConnectionFailed}));
    EXPECT_FALSE(
        isRefusedLogIn({{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'x' : file not found"}}));
}

struct KindCase {
    const char* name;
    std::vector<DiagnosticRecord> records;
    LogInFailureKind kind;
};

class LogInFailureKindTest : public ::testing::TestWithParam<KindCase> {};

// Only a driver that never ran, or never spoke with the server, gives way to the next one.
TEST_P(LogInFailureKindTest, TellsHowFarTheLogOnGot)
{
    EXPECT_EQ(classifyLogInFailure(GetParam().records), GetParam().kind);
}

using enum LogInFailureKind;
// FreeTDS's records as it gave them; Microsoft's drivers' as they word them.
INSTANTIATE_TEST_SUITE_P(
    Drivers, LogInFailureKindTest,
    ::testing::Values(
        KindCase{"CannotOpenTheLibrary",
                 {{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'x' : file not found"}},
                 DriverNotLoaded},
        KindCase{"WindowsCannotLoadTheDriver",
                 {{"IM003", 0, "Specified driver could not be loaded due to system error 126"}},
                 DriverNotLoaded},
        KindCase{"NoSuchDriver", {{"IM002", 0, "Data source name not found"}}, DriverNotLoaded},
        KindCase{
            "NothingListens",
            {{"08S01", 20009,
              "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"},
             kUnableToConnect},
            ServerNotReached},
        KindCase{"UnknownHost",
                 {kUnableToConnect, {"01000", 20013, "[FreeTDS][SQL Server]Unknown host machine name."}},
                 ServerNotReached},
        KindCase{
            "MicrosoftConnectionRefused",
            {{"08001", 10061,
              "TCP Provider: No connection could be made because the target machine actively refused it."}},
            ServerNotReached},
        KindCase{"MicrosoftInstanceNotFound",
                 {{"08001", -1,
                   "SQL Server Network Interfaces: Error Locating Server/Instance Specified [xFFFFFFFF]."}},
                 ServerNotReached},
        KindCase{"BuiltInDriverFindsNoServer",
                 {{"08001", 17,
                   "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."}},
                 ServerNotReached},
        KindCase{"FreeTdsTimedOut",
                 {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}, kUnableToConnect},
                 TimedOut},
        KindCase{
            "MicrosoftTimedOut",
            {{"HYT00", 0, "Login timeout expired"}, {"08001", 258, "TCP Provider: Timeout error [258]."}},
            TimedOut},
        KindCase{"PasswordRefused",
                 {{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'SA'."}, kUnableToConnect},
                 Refused},
        KindCase{"HandshakeFailed", {kUnableToConnect, kConnectionFailed}, AfterReaching},
        KindCase{
            "FreeTdsUnderAnotherNameFindsNothingListening",
            {{"08S01", 20009,
              "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"}},
            ServerNotReached},
        KindCase{"ResetDuringTheHandshake",
                 {{"08S01", 10054,
                   "TCP Provider: An existing connection was forcibly closed by the remote host."}},
                 AfterReaching},
        KindCase{"CertificateRefused",
                 {{"08001", -2146893019,
                   "SSL Provider: The certificate chain was issued by an authority that is not trusted."}},
                 AfterReaching},
        KindCase{"BuiltInDriverTlsFailed",
                 {{"08001", 18, "[DBNETLIB][ConnectionOpen (SECDoClientHandshake()).]SSL Security error."}},
                 AfterReaching}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NextDriver, IsTriedOnlyAfterADriverThatNeverSpokeWithTheServer)
{
    EXPECT_TRUE(nextDriverMayTry(LogInFailureKind::DriverNotLoaded));
    EXPECT_TRUE(nextDriverMayTry(LogInFailureKind::ServerNotReached));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::TimedOut));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::Refused));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::AfterReaching));
}

}  // namespace
}  // namespace famenu
