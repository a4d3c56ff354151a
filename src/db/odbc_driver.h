#pragma once
// Which installed ODBC driver talks to SQL Server.
#include "db/odbc_api.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// This platform's drivers, best first, and what to say when none is installed (one file
// per platform defines both).
std::span<const std::string_view> preferredDrivers();
std::string_view noDriverMessage();

// The installed names of the preferred drivers that are installed, in the order of
// preference (names compare without regard to case).
std::vector<std::string> chooseDrivers(const std::vector<std::string>& installed,
                                       std::span<const std::string_view> preference);

// The drivers the driver manager lists.
std::vector<std::string> installedDrivers(SQLHENV environment);

// The installed preferred drivers, best first, to be tried in turn; throws DbError
// naming what to install when there is none.
std::vector<std::string> findDrivers(SQLHENV environment);

}  // namespace famenu
