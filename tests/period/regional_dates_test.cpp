// Dates as the suite stores them and as the user's settings write them.
#include "period/regional_dates.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace famenu {
namespace {

TEST(YearFirstDates, ReadsTheFormsTheSuiteStores)
{
    const std::pair<const char*, CalendarDate> readable[] = {
        {"2008-03-01", {2008, 3, 1}},   {"2008-3-1", {2008, 3, 1}},
        {"2008/3/1", {2008, 3, 1}},     {"2008.3.1", {2008, 3, 1}},
        {"2008-12-31", {2008, 12, 31}}, {"2008-02-29", {2008, 2, 29}},
        {" 2008-4-15 ", {2008, 4, 15}}, {"2008-03-15 00:00:00.000", {2008, 3, 15}},
    };
    for (const auto& [text, date] : readable) {
        const auto parsed = parseYearFirstDate(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, date) << text;
    }
}

TEST(YearFirstDates, RefusesWhatIsNotADate)
{
    for (const char* text : {"", "0", "2008", "2008-13-01", "2009-02-29", "2008-04-31", "2008-3/1", "08-3-1",
                             "2008-03-01x", "abcd-ef-gh", "2008-003-01"}) {
        EXPECT_FALSE(parseYearFirstDate(text)) << text;
    }
}

#ifndef _WIN32  // the Windows conversions follow the user's settings: tests/windows
TEST(UserRegionalDates, WritesYearFirstWithoutLeadingZerosAndReadsItBack)
{
    const RegionalDates& dates = userRegionalDates();
    EXPECT_EQ(dates.formatShort({2008, 4, 15}), "2008-4-15");
    EXPECT_EQ(dates.formatShort({2009, 12, 1}), "2009-12-1");
    EXPECT_EQ(dates.parse(dates.formatShort({2008, 4, 5})), (CalendarDate{2008, 4, 5}));
}

TEST(UserRegionalDates, FallsBackToTheLocalesOwnForm)
{
    // The C locale's short form is month/day/two-digit year.
    ::setenv("LC_ALL", "C", 1);
    const auto parsed = userRegionalDates().parse("03/15/08");
    ::unsetenv("LC_ALL");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (CalendarDate{2008, 3, 15}));
}
#endif

}  // namespace
}  // namespace famenu
