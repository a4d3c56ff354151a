#include "db/odbc_driver.h"

#include <array>

// Linux has FreeTDS from the distribution; Microsoft's drivers only where installed by hand.
namespace famenu {
namespace {

constexpr std::array<std::string_view, 3> kPreferredDrivers = {
    "FreeTDS",
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
};

}  // namespace

std::span<const std::string_view> preferredDrivers()
{
    return kPreferredDrivers;
}

std::string_view noDriverMessage()
{
    return "未找到 SQL Server 的 ODBC 驱动程序，请安装 tdsodbc (FreeTDS) 或 ODBC Driver 18 for SQL Server。\n"
           "No ODBC driver for SQL Server was found; please install tdsodbc (FreeTDS) or "
           "ODBC Driver 18 for SQL Server.";
}

}  // namespace famenu
