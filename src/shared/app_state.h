#pragma once
// The chosen account set and year, and the months the repair works with.
#include <cstdint>
#include <string>

namespace famenu {

struct AppState {
    std::string accountId;        // the 3 characters of the account id
    std::string fiscalYear;       // text of the year
    std::string accountDatabase;  // "QMDATA_" + accountId + "_" + fiscalYear
    std::int32_t startMonth = 0;
    std::int16_t closedMonth = 0;  // 0: no month chosen
};

}  // namespace famenu
