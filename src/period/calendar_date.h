#pragma once
// A date without time of day, and the little calendar arithmetic the program needs.

namespace famenu {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool isValidDate(const CalendarDate& date);

}  // namespace famenu
