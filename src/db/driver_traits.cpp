#include "db/driver_traits.h"

#include "text/ascii_case.h"

#include <algorithm>
#include <array>

namespace famenu {
namespace {

// Sources, one a row, in the README's section on drivers.
constexpr std::array<DriverTraits, 8> kKnownDrivers = {{
    {"ODBC Driver 18 for SQL Server", "Encrypt", "Mandatory", "Optional", "Strict", 11, 0, true, false},
    {"ODBC Driver 17 for SQL Server", "Encrypt", "yes", "no", "", 9, 0, true, false},
    {"ODBC Driver 13 for SQL Server", "Encrypt", "yes", "no", "", 9, 0, true, false},
    {"ODBC Driver 11 for SQL Server", "Encrypt", "yes", "no", "", 9, 0, true, false},
    {"SQL Server Native Client 11.0", "Encrypt", "yes", "no", "", 9, 0, true, false},
    {"SQL Server Native Client 10.0", "Encrypt", "yes", "no", "", 8, 10, true, false},
    {"SQL Native Client", "Encrypt", "yes", "no", "", 7, 9, true, false},
    // The built-in driver keeps its defaults: asked to encrypt, it insists on a certificate
    // that Windows trusts. Its documentation gives no escape for '}' inside braces.
    {"SQL Server", "", "", "", "", 0, 0, false, true},
}};

constexpr std::array<std::string_view, 11> kReleaseNames = {"7.0",  "2000", "2005", "2008", "2012", "2014",
                                                            "2016", "2017", "2019", "2022", "2025"};

}  // namespace

std::optional<DriverTraits> driverTraits(std::string_view driver)
{
    for (const DriverTraits& known : kKnownDrivers)
        if (equalsIgnoringCase(driver, known.name))
            return known;
    return std::nullopt;
}

bool servesRelease(std::string_view driver, ServerRelease release)
{
    const auto traits = driverTraits(driver);
    if (!traits)
        return true;
    return (traits->oldestRelease == 0 || release >= traits->oldestRelease) &&
           (traits->newestRelease == 0 || release <= traits->newestRelease);
}

bool refusesSomeRelease(std::string_view driver)
{
    const auto traits = driverTraits(driver);
    return traits && (traits->oldestRelease != 0 || traits->newestRelease != 0);
}

std::vector<std::string> driversForRelease(const std::vector<std::string>& drivers,
                                           std::optional<ServerRelease> release)
{
    if (!release)
        return drivers;
    std::vector<std::string> serving;
    std::copy_if(drivers.begin(), drivers.end(), std::back_inserter(serving),
                 [&](const std::string& driver) { return servesRelease(driver, *release); });
    return serving;
}

std::string releaseName(ServerRelease release)
{
    const auto at = std::size_t(release - kOldestKnownRelease);
    if (release < kOldestKnownRelease || at >= kReleaseNames.size())
        return "SQL Server (" + std::to_string(release) + ")";
    return "SQL Server " + std::string(kReleaseNames[at]);
}

}  // namespace famenu
