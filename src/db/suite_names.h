#pragma once
// The suite's databases the connection is pointed at: master to log on, then the
// account database of the chosen account set and year. The statements carry their
// table names in their own texts.
#include <string>
#include <string_view>

namespace famenu::suite {

inline constexpr std::string_view kMasterDatabase = "master";
inline constexpr std::string_view kAccountDatabasePrefix = "QMDATA_";

inline std::string accountDatabaseName(std::string_view accountId, std::string_view fiscalYear)
{
    return std::string(kAccountDatabasePrefix) + std::string(accountId) + "_" + std::string(fiscalYear);
}

}  // namespace famenu::suite
