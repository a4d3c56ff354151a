// Which drivers a log-on tries for the server's release, from the order of preference.
#include "db/driver_traits.h"

#include "db/odbc_driver.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace famenu {
namespace {

using Names = std::vector<std::string>;

// The Windows order, as a machine with every one of them installed has it.
const Names kAll = {"ODBC Driver 18 for SQL Server",
                    "ODBC Driver 17 for SQL Server",
                    "ODBC Driver 13 for SQL Server",
                    "ODBC Driver 11 for SQL Server",
                    "SQL Server Native Client 11.0",
                    "SQL Server Native Client 10.0",
                    "SQL Native Client",
                    "SQL Server",
                    "FreeTDS"};
// A new user's machine: a current driver and the built-in one.
const Names kNewMachine = {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server", "SQL Server"};

struct ReleaseCase {
    const char* name;
    std::optional<ServerRelease> release;
    Names installed;
    Names tried;
};

class DriversForRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(DriversForRelease, TriesOnlyTheDriversThatServeIt)
{
    EXPECT_EQ(driversForRelease(GetParam().installed, GetParam().release), GetParam().tried);
}

// Driver 11 to 17 and Native Client 11.0 from 2005 on, Driver 18 from 2012; Native Client
// 10.0 from 2000 to 2008 (R2), SQL Native Client 7.0 to 2005; the built-in driver and FreeTDS
// every release (the README's section on drivers names the sources).
INSTANTIATE_TEST_SUITE_P(
    Releases, DriversForRelease,
    ::testing::Values(
        ReleaseCase{"Unknown", std::nullopt, kAll, kAll},
        ReleaseCase{"SqlServer2000",
                    8,
                    kAll,
                    {"SQL Server Native Client 10.0", "SQL Native Client", "SQL Server", "FreeTDS"}},
        ReleaseCase{"SqlServer2000OnANewMachine", 8, kNewMachine, {"SQL Server"}},
        ReleaseCase{"SqlServer2005",
                    9,
                    kAll,
                    {"ODBC Driver 17 for SQL Server", "ODBC Driver 13 for SQL Server",
                     "ODBC Driver 11 for SQL Server", "SQL Server Native Client 11.0",
                     "SQL Server Native Client 10.0", "SQL Native Client", "SQL Server", "FreeTDS"}},
        ReleaseCase{"SqlServer2008",
                    10,
                    kAll,
                    {"ODBC Driver 17 for SQL Server", "ODBC Driver 13 for SQL Server",
                     "ODBC Driver 11 for SQL Server", "SQL Server Native Client 11.0",
                     "SQL Server Native Client 10.0", "SQL Server", "FreeTDS"}},
        ReleaseCase{"SqlServer2019",
                    15,
                    kAll,
                    {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
                     "ODBC Driver 13 for SQL Server", "ODBC Driver 11 for SQL Server",
                     "SQL Server Native Client 11.0", "SQL Server", "FreeTDS"}},
        ReleaseCase{"SqlServer2019OnANewMachine", 15, kNewMachine, kNewMachine},
        ReleaseCase{
            "InstalledSpellingKept", 8, {"sql server native client 10.0"}, {"sql server native client 10.0"}},
        ReleaseCase{"NothingServes", 8, {"ODBC Driver 18 for SQL Server"}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DriverTraits, OnlyDriversWithALimitAskTheServerFirst)
{
    EXPECT_TRUE(refusesSomeRelease("ODBC Driver 17 for SQL Server"));
    EXPECT_TRUE(refusesSomeRelease("SQL Server Native Client 10.0"));
    EXPECT_FALSE(refusesSomeRelease("SQL Server"));
    EXPECT_FALSE(refusesSomeRelease("FreeTDS"));
    EXPECT_EQ(releaseName(8), "SQL Server 2000");
    EXPECT_EQ(releaseName(16), "SQL Server 2022");
}

}  // namespace
}  // namespace famenu
