#pragma once
// Dates as the user's regional settings read and write them. Windows uses the user's
// settings; elsewhere the year-first forms the suite stores and the locale's own form.
#include "period/calendar_date.h"

#include <optional>
#include <string>
#include <string_view>

namespace famenu {

class RegionalDates {
public:
    virtual ~RegionalDates() = default;
    // The date a text stands for, or nullopt when it is not a date.
    virtual std::optional<CalendarDate> parse(std::string_view text) const = 0;
    // The short date text of a date.
    virtual std::string formatShort(const CalendarDate& date) const = 0;
};

// The platform's conversions under the current user's settings.
const RegionalDates& userRegionalDates();

// Year-first forms "2008-03-01", "2008-3-1", "2008/3/1", "2008.3.1", optionally followed
// by a time of day as a server writes it ("2008-03-01 00:00:00.000").
std::optional<CalendarDate> parseYearFirstDate(std::string_view text);
// Year, month and day without leading zeros joined by "-" ("2008-4-15"): a form the
// suite reads back in any regional setting.
std::string formatYearFirstDate(const CalendarDate& date);

}  // namespace famenu
