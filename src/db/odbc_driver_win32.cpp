#include "db/odbc_driver.h"

#include <array>

// Windows: Microsoft's current drivers first, then the one built into the system; FreeTDS
// when it is the only one installed.
namespace famenu {
namespace {

constexpr std::array<std::string_view, 4> kPreferredDrivers = {
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
    "SQL Server",
    "FreeTDS",
};

}  // namespace

std::span<const std::string_view> preferredDrivers()
{
    return kPreferredDrivers;
}

std::string_view noDriverMessage()
{
    return "未找到 SQL Server 的 ODBC 驱动程序，请安装 ODBC Driver 18 for SQL Server。\n"
           "No ODBC driver for SQL Server was found; please install ODBC Driver 18 for SQL Server.";
}

}  // namespace famenu
