#pragma once
// The suite's databases and tables, as the program's statements name them.
#include <string>
#include <string_view>

namespace famenu::suite {

inline constexpr std::string_view kMasterDatabase = "master";
inline constexpr std::string_view kSystemDatabase = "QMSYSTEM";
inline constexpr std::string_view kAccountDatabasePrefix = "QMDATA_";

inline constexpr std::string_view kAccountTable = "UA_ACCOUNT";
inline constexpr std::string_view kPeriodTable = "UA_period";
inline constexpr std::string_view kAccountSubsystemTable = "ua_account_sub";
inline constexpr std::string_view kAccInformationTable = "AccInformation";
inline constexpr std::string_view kMonthEndTable = "GL_mend";
inline constexpr std::string_view kMonthObjectTable = "fa_VtsObject";
inline constexpr std::string_view kModelTable = "fa_models";

inline std::string accountDatabaseName(std::string_view accountId, std::string_view fiscalYear)
{
    return std::string(kAccountDatabasePrefix) + std::string(accountId) + "_" + std::string(fiscalYear);
}

}  // namespace famenu::suite
