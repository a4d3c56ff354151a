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

}  // namespace
}  // namespace famenu
