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

// The installed name of the first preferred driver that is installed (names compare
// without regard to case).
std::optional<std::string> chooseDriver(const std::vector<std::string>& installed,
                                        std::span<const std::string_view> preference);

// The drivers the driver manager lists.
std::vector<std::string> installedDrivers(SQLHENV environment);

// The driver to use; throws DbError naming what to install when there is none.
std::string findDriver(SQLHENV environment);

}  // namespace famenu
