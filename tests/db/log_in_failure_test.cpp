/*
 * Checks how a failed log-on is read from the ODBC diagnostic records a driver returns.
 * logInFailure builds a DbError from the records, and classifyLogInFailure sorts them into a
 * LogInFailureKind. nextDriverMayTry then decides from that kind whether the next driver in the
 * list gets a turn. adviceFor and withAdvice add one line of advice after the driver's words, and
 * withoutConnectionString masks a connection string that a driver echoed back. Most suites are
 * parameterised tables whose rows are named by their name field, so a failing row shows up in the
 * test's own name.
 */
#include "db/log_in_failure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

using odbc::DiagnosticRecord;

// Shared by many rows. Most often it stands beside a more specific record, and the expected kind
// then follows that other record: beside a timeout it gives TimedOut, beside a refused password it
// gives Refused, and beside an unknown host it gives ServerNotReached whichever record comes
// first.
const DiagnosticRecord kUnableToConnect{"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"};
// Paired with kUnableToConnect and nothing else, it stands for a broken handshake. The first suite
// expects TLS in the message only when freeTds is true, and the kinds suite reads the same pair as
// AfterReaching.
const DiagnosticRecord kConnectionFailed{"01000", 20002,
                                         "[FreeTDS][SQL Server]Adaptive Server connection failed"};

// One row of the first suite. freeTds is passed straight to logInFailure as its second argument,
// and namesEncryption says whether the resulting message must mention TLS.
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
    // The same records can give different messages depending on freeTds. HandshakeRefused and
    // AnotherDriversNumbers share one record list and differ only in this flag and in the expected
    // TLS mention.
    const DbError error = logInFailure(c.records, c.freeTds);
    const std::string text = error.what();
    // TLS may be named only where a handshake failed under FreeTDS. The refused password, nothing
    // listening and timeout rows must keep it out, even though they also carry kUnableToConnect.
    EXPECT_EQ(text.find("TLS") != std::string::npos, c.namesEncryption) << text;
    // Every record's text must survive into the message, so any added explanation goes beside the
    // driver's words rather than replacing any of them.
    for (const DiagnosticRecord& record : c.records)
        EXPECT_NE(text.find(record.text), std::string::npos) << "the driver's words stay: " << text;
    // The error takes its SQLSTATE and native number from the first record, not from the most
    // telling one. In ServerLeftDuringTheHandshake that gives 08001 and 0 from kUnableToConnect,
    // not the 20017 record.
    EXPECT_EQ(error.sqlState(), c.records.front().sqlState);
    EXPECT_EQ(error.nativeError(), c.records.front().nativeError);
}

// The lambda turns each row's name into the test's suffix. Names therefore have to be unique, and
// they may hold only characters that GoogleTest accepts in a test name.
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
    // The connection string appears twice, so a replacement that stopped after the first copy
    // would fail the next expectation.
    const DbError echoed("bad: CS and CS", "08001", 1);
    // Every copy is replaced, not just the first.
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "M").what(), "bad: M and M");
    // A password of eight stars masks to the same string; the search must still end.
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "CS").what(), "bad: CS and CS");
    // Here the mask contains the string itself. The search has to resume after each inserted mask;
    // restarting at the start of the replacement would find CS inside xCSx again and never finish.
    EXPECT_STREQ(withoutConnectionString(echoed, "CS", "xCSx").what(), "bad: xCSx and xCSx");
    // Masking rewrites only the text; the SQLSTATE and native error pass through unchanged.
    EXPECT_EQ(withoutConnectionString(echoed, "CS", "M").sqlState(), "08001");
}

TEST(RefusedLogIn, IsTheServersRefusalInEitherDriversWords)
{
    // A refusal is recognised under Microsoft's 28000 with 18456, and under FreeTDS's 42000 with
    // 18456 even when it is followed by the generic kUnableToConnect.
    EXPECT_TRUE(isRefusedLogIn({{"28000", 18456, "[Microsoft][ODBC Driver 18 for SQL Server]Login failed"}}));
    EXPECT_TRUE(isRefusedLogIn({{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'SA'."},
                                {"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"}}));
    // Neither a broken handshake nor a driver library that could not be opened counts as the
    // server refusing the log-in.
    EXPECT_FALSE(isRefusedLogIn({kUnableToConnect, kConnectionFailed}));
    EXPECT_FALSE(
        isRefusedLogIn({{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'x' : file not found"}}));
}

// One row of the kinds suite: the records as a driver returned them and the kind they must be read
// as.
struct KindCase {
    const char* name;
    std::vector<DiagnosticRecord> records;
    LogInFailureKind kind;
};

class LogInFailureKindTest : public ::testing::TestWithParam<KindCase> {};

// Only a driver that never ran, or never spoke with the server, gives way to the next one.
TEST_P(LogInFailureKindTest, TellsHowFarTheLogOnGot)
{
    // The same call must classify FreeTDS, Microsoft and the built-in driver's wording, given the
    // records alone. Failures before any server contact, such as a library that could not open,
    // IM003 or IM002, read as DriverNotLoaded.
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

// advice is what adviceFor must return for the records. nextDriverTries is the expected
// nextDriverMayTry result for the kind those records are classified as.
struct MicrosoftCase {
    const char* name;
    std::vector<DiagnosticRecord> records;
    LogInFailureKind kind;
    FailureAdvice advice;
    bool nextDriverTries;
};

class MicrosoftDriverRecords : public ::testing::TestWithParam<MicrosoftCase> {};

// Read by the most specific record; each kind then leads the log-on on (next driver) or
// ends it with the driver's words, the old-TLS question coming only after AfterReaching.
TEST_P(MicrosoftDriverRecords, ReadByTheMostSpecificRecord)
{
    const MicrosoftCase& c = GetParam();
    // The second argument true marks the records as coming from a driver that refuses old server
    // releases. Without it, the ReleaseNotSupported records would read as AfterReaching, as the
    // ReleaseNotServed test shows.
    EXPECT_EQ(classifyLogInFailure(c.records, true), c.kind);
    // adviceFor reads the records, not the kind. Three Refused rows give None, SqlLogInsOff or
    // SaDisabled according to native error 18456, 18452 or 18470.
    EXPECT_EQ(adviceFor(c.records), c.advice);
    // The kind decides whether the next driver gets a turn. RefusedConnectionWithLoginTimeout
    // reads as ServerNotReached despite its HYT00 record, so the next driver tries;
    // LoginTimeoutAlone reads as TimedOut, so it does not.
    EXPECT_EQ(nextDriverMayTry(classifyLogInFailure(c.records, true)), c.nextDriverTries);
}

// Beside a refused connection, an unknown host or a missing instance, the kind follows the other
// record. Only when this record stands alone does the result become TimedOut.
const DiagnosticRecord kLoginTimeoutExpired{
    "HYT00", 0, "[Microsoft][ODBC Driver 17 for SQL Server]Login timeout expired"};
// A generic record after the specific one; the classification must not be drawn from it.
const DiagnosticRecord kNetworkRelated{
    "08001", 10061,
    "[Microsoft][ODBC Driver 17 for SQL Server]A network-related or instance-specific error has occurred while "
    "establishing a connection to SQL Server."};

// The rows keep each driver's own order. The timeout record comes first in some and after the
// specific record in others, so reading the specific record cannot depend on its position.
INSTANTIATE_TEST_SUITE_P(
    Drivers, MicrosoftDriverRecords,
    ::testing::Values(
        // dbt-msft/dbt-sqlserver#86: 10061, then HYT00, then the network-related record.
        MicrosoftCase{
            "RefusedConnectionWithLoginTimeout",
            {{"08001", 10061,
              "TCP Provider: No connection could be made because the target machine actively refused it."},
             kLoginTimeoutExpired,
             kNetworkRelated},
            ServerNotReached,
            FailureAdvice::None,
            true},
        // microsoft/msphpsql#1023: HYT00 first, then 0x2AF9 (11001), no such host.
        MicrosoftCase{"UnknownHost",
                      {kLoginTimeoutExpired, {"08001", 11001, "TCP Provider: Error code 0x2AF9"}},
                      ServerNotReached,
                      FailureAdvice::None,
                      true},
        // microsoft/msphpsql#679 (a named instance the browser did not name), the -1 of xFFFFFFFF.
        MicrosoftCase{
            "NoSuchInstance",
            {kLoginTimeoutExpired,
             {"08001", -1,
              "SQL Server Network Interfaces: Error Locating Server/Instance Specified [xFFFFFFFF]. "}},
            ServerNotReached,
            FailureAdvice::InstanceNotFound,
            true},
        // The server's 18456 under 28000 (Microsoft's SQLSTATE for a refused log-in).
        MicrosoftCase{"PasswordRefused",
                      {{"28000", 18456, "Login failed for user 'sa'."}},
                      Refused,
                      FailureAdvice::None,
                      false},
        // pyodbc's usual pair: the database cannot be opened (4060), then 18456.
        MicrosoftCase{
            "DatabaseCannotBeOpened",
            {{"42000", 4060, "Cannot open database \"X\" requested by the login. The login failed."},
             {"28000", 18456, "Login failed for user 'sa'."}},
            Refused,
            FailureAdvice::None,
            false},
        MicrosoftCase{"WindowsLogInsOnly",
                      {{"28000", 18452, "Login failed. The login is from an untrusted domain."}},
                      Refused,
                      FailureAdvice::SqlLogInsOff,
                      false},
        MicrosoftCase{"SaDisabled",
                      {{"28000", 18470, "Login failed for user 'sa'. Reason: The account is disabled."}},
                      Refused,
                      FailureAdvice::SaDisabled,
                      false},
        // SChannel's CERT_E_UNTRUSTEDROOT (0x800B0109) as the drivers number it.
        MicrosoftCase{
            "CertificateNotTrusted",
            {{"08001", -2146893019,
              "SSL Provider: The certificate chain was issued by an authority that is not trusted."},
             {"08001", -2146893019, "Client unable to establish connection"}},
            AfterReaching,
            FailureAdvice::None,
            false},
        // SEC_E_ALGORITHM_MISMATCH (0x80090331): no protocol version or cipher in common.
        MicrosoftCase{
            "NoCommonAlgorithm",
            {{"08001", -2146893007,
              "SSL Provider: The client and server cannot communicate, because they do not possess a "
              "common algorithm."},
             {"08001", -2146893007, "Client unable to establish connection"}},
            AfterReaching,
            FailureAdvice::NoCommonTls,
            false},
        // microsoft/msphpsql#339: Driver 13 to SQL Server 2005, 0x2746.
        MicrosoftCase{"ConnectionForciblyClosed",
                      {{"08001", 10054, "TCP Provider: Error code 0x2746"},
                       {"08001", 10054, "Client unable to establish connection"}},
                      AfterReaching,
                      FailureAdvice::None,
                      false},
        // microsoft/vscode-mssql#880; microsoft/msphpsql#1105: the driver's own words alone.
        MicrosoftCase{
            "ReleaseNotSupported",
            {{"08001", 0,
              "ODBC Driver 13 for SQL Server does not support connections to SQL Server 2000 or earlier "
              "versions."},
             {"08001", 0, "Client unable to establish connection"}},
            ReleaseNotServed,
            FailureAdvice::None,
            true},
        // microsoft/vscode#90291: HYT00 alone.
        MicrosoftCase{"LoginTimeoutAlone", {kLoginTimeoutExpired}, TimedOut, FailureAdvice::None, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReleaseNotServed, IsReadOnlyFromADriverThatRefusesOldReleases)
{
    // Only the phrase that matters is kept here, not the driver's full sentence.
    const std::vector<DiagnosticRecord> ownWords = {{"08001", 0, "does not support connections"},
                                                    {"08001", 0, "Client unable to establish connection"}};
    EXPECT_EQ(classifyLogInFailure(ownWords, true), LogInFailureKind::ReleaseNotServed);
    // Without the second argument, the same two records read as a failure after reaching the
    // server, which also ends the log-on instead of handing it to the next driver.
    EXPECT_EQ(classifyLogInFailure(ownWords, false), LogInFailureKind::AfterReaching);
}

TEST(Advice, IsOneAddedLineAfterTheDriversWordsChineseFirst)
{
    const DbError error("[Microsoft]words", "08001", -1);
    const std::string text = withAdvice(error, FailureAdvice::InstanceNotFound).what();
    // rfind at position 0 checks that the text starts with the driver's words, so the advice can
    // only come after them.
    EXPECT_EQ(text.rfind("[Microsoft]words", 0), 0u) << text;
    // Both languages are present, and the Chinese sentence comes before the English one.
    EXPECT_LT(text.find("SQL Server Browser 服务"), text.find("SQL Server Browser service")) << text;
    // With None the message is returned exactly as it was, with nothing appended.
    EXPECT_STREQ(withAdvice(error, FailureAdvice::None).what(), "[Microsoft]words");
    // The native error passes through withAdvice unchanged.
    EXPECT_EQ(withAdvice(error, FailureAdvice::SaDisabled).nativeError(), -1);
}

TEST(NextDriver, IsTriedOnlyAfterADriverThatNeverSpokeWithTheServer)
{
    // Of the six kinds, DriverNotLoaded, ServerNotReached and ReleaseNotServed let the next driver
    // try. TimedOut, Refused and AfterReaching end the log-on.
    EXPECT_TRUE(nextDriverMayTry(LogInFailureKind::DriverNotLoaded));
    EXPECT_TRUE(nextDriverMayTry(LogInFailureKind::ServerNotReached));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::TimedOut));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::Refused));
    EXPECT_FALSE(nextDriverMayTry(LogInFailureKind::AfterReaching));
    EXPECT_TRUE(nextDriverMayTry(LogInFailureKind::ReleaseNotServed));
}

}  // namespace
}  // namespace famenu
