#include "db/odbc_driver.h"

#include "db/db_error.h"
#include "db/odbc_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace famenu {
namespace {

#ifdef _WIN32
constexpr std::array<std::string_view, 4> kPreferredDrivers = {
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
    "SQL Server",
    "FreeTDS",
};
constexpr std::string_view kNoDriverMessage =
    "未找到 SQL Server 的 ODBC 驱动程序，请安装 ODBC Driver 18 for SQL Server。\n"
    "No ODBC driver for SQL Server was found; please install ODBC Driver 18 for SQL Server.";
#else
constexpr std::array<std::string_view, 3> kPreferredDrivers = {
    "FreeTDS",
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
};
constexpr std::string_view kNoDriverMessage =
    "未找到 SQL Server 的 ODBC 驱动程序，请安装 tdsodbc (FreeTDS) 或 ODBC Driver 18 for SQL Server。\n"
    "No ODBC driver for SQL Server was found; please install tdsodbc (FreeTDS) or "
    "ODBC Driver 18 for SQL Server.";
#endif

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const std::string_view> preferredDrivers()
{
    return kPreferredDrivers;
}

std::optional<std::string> chooseDriver(const std::vector<std::string>& installed,
                                        std::span<const std::string_view> preference)
{
    for (std::string_view wanted : preference) {
        const auto found = std::find_if(installed.begin(), installed.end(),
                                        [&](const std::string& name) { return sameName(name, wanted); });
        if (found != installed.end())
            return *found;
    }
    return std::nullopt;
}

std::vector<std::string> installedDrivers(SQLHENV environment)
{
    std::vector<std::string> names;
    SQLWCHAR description[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN rc = SQLDriversW(environment, direction, description, SQLSMALLINT(std::size(description)),
                                         &descriptionLength, attributes, SQLSMALLINT(std::size(attributes)),
                                         &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        const auto length = std::min<std::size_t>(std::size_t(std::max<SQLSMALLINT>(descriptionLength, 0)),
                                                  std::size(description) - 1);
        names.push_back(odbc::toUtf8(description, length));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

std::string findDriver(SQLHENV environment)
{
    if (auto driver = chooseDriver(installedDrivers(environment), preferredDrivers()))
        return *driver;
    throw DbError(std::string(kNoDriverMessage), "IM002", 0);
}

}  // namespace famenu
