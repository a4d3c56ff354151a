#include "db/odbc_driver.h"

#include "db/db_error.h"
#include "db/odbc_text.h"
#include "text/ascii_case.h"

#include <algorithm>

namespace famenu {

std::vector<std::string> chooseDrivers(const std::vector<std::string>& installed,
                                       std::span<const std::string_view> preference)
{
    std::vector<std::string> chosen;
    for (std::string_view wanted : preference) {
        const auto found = std::find_if(installed.begin(), installed.end(), [&](const std::string& name) {
            return equalsIgnoringCase(name, wanted);
        });
        if (found != installed.end())
            chosen.push_back(*found);
    }
    return chosen;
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
        const SQLRETURN rc = SQLDriversW(environment, direction, description,
                                         SQLSMALLINT(std::size(description)), &descriptionLength, attributes,
                                         SQLSMALLINT(std::size(attributes)), &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        const auto length = std::min<std::size_t>(std::size_t(std::max<SQLSMALLINT>(descriptionLength, 0)),
                                                  std::size(description) - 1);
        names.push_back(odbc::toUtf8(description, length));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

std::vector<std::string> findDrivers(SQLHENV environment)
{
    std::vector<std::string> drivers = chooseDrivers(installedDrivers(environment), preferredDrivers());
    if (drivers.empty())
        throw DbError(std::string(noDriverMessage()), "IM002", 0);
    return drivers;
}

}  // namespace famenu
