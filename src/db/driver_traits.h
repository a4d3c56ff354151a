#pragma once
// What each SQL Server ODBC driver the tool knows can do, as its maker documents it: the
// releases it reaches, how its connection string asks for encryption, whether it encrypts
// the log-in whatever it is told.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// A SQL Server release by the major version its pre-login answer carries: 8 is 2000, 9 is
// 2005, 10 is 2008 and 2008 R2, 11 is 2012, up to 17.
using ServerRelease = int;
inline constexpr ServerRelease kOldestKnownRelease = 7;
inline constexpr ServerRelease kNewestKnownRelease = 17;

struct DriverTraits {
    std::string_view name;
    std::string_view encryptKeyword;  // empty: the driver keeps its defaults
    std::string_view encryptWhole;
    std::string_view encryptWithoutTls;
    std::string_view encryptStrict;      // empty: the driver cannot speak TLS before TDS
    ServerRelease oldestRelease = 0;     // 0: no limit
    ServerRelease newestRelease = 0;     // 0: no limit
    bool alwaysEncryptsLogIn = false;    // no log-in without TLS, whatever Encrypt says
    bool refusesBracesInValues = false;  // no '}' inside a braced value
};

// The traits of a known driver by its installed name (compared without regard to case);
// nullopt for FreeTDS and any other driver.
std::optional<DriverTraits> driverTraits(std::string_view driver);

// Whether the driver serves the release; true for a driver the tool does not know.
bool servesRelease(std::string_view driver, ServerRelease release);

// True where some release is refused by the driver: the server's release is worth asking first.
bool refusesSomeRelease(std::string_view driver);

// The drivers (best first) that serve the release, in the same order; every one of them when
// the release is unknown.
std::vector<std::string> driversForRelease(const std::vector<std::string>& drivers,
                                           std::optional<ServerRelease> release);

// The release's name as users know it ("SQL Server 2000"), for messages.
std::string releaseName(ServerRelease release);

}  // namespace famenu
