#include "db/odbc_driver.h"

#include <array>

// Windows: Microsoft's current drivers first, then the Native Client drivers (TLS 1.2 with
// their updates, and the only ones of these that reach SQL Server 2000), then the one built
// into the system; FreeTDS when it is the only one installed. The server's release then
// leaves out those that would refuse it (driver_traits.cpp).
namespace famenu {
namespace {

constexpr std::array<std::string_view, 9> kPreferredDrivers = {
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
    "ODBC Driver 13 for SQL Server",
    "ODBC Driver 11 for SQL Server",
    "SQL Server Native Client 11.0",
    "SQL Server Native Client 10.0",
    "SQL Native Client",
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
