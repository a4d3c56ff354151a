#pragma once
// The texts of the repair statements, joined exactly as the suite expects them.
#include "period/calendar_date.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

struct RepairInputs {
    std::int16_t closedMonth = 0;  // M, the latest closed month chosen by the user
    std::string accountId;
    std::string fiscalYear;
    std::string newWritableDateText;  // the new latest accounting date in the short date form
};

// Statements 1 to 6: always sent, in this order.
std::vector<std::string> repairUpdates(const RepairInputs& inputs);
// Statement 7: the largest month of the per-model month table.
std::string largestMonthQuery();
// Statement 8: adds month M for every depreciation model but 0.
std::string monthTopUp(std::int16_t closedMonth);

// The new latest accounting date: the year and the day of the latest accounting date,
// the month after the closed month. A day the new month does not have becomes its
// last day.
CalendarDate newWritableDate(const CalendarDate& latestAccountingDate, std::int16_t closedMonth);

}  // namespace famenu
