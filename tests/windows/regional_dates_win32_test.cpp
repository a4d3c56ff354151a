// Dates under the user's regional settings, as Wine derives them from the Unix locale
// (ctest runs these cases under C.UTF-8 = en-US and zh_CN.UTF-8 = zh-CN).
#include "period/regional_dates.h"
#include "wine_locale.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

struct UserSetting {
    const wchar_t* localeName;
    const char* shortDateOf20080415;
    std::vector<const char*> ownFormsOf20080415;  // other spellings the setting reads
};

const UserSetting kSettings[] = {
    {L"en-US", "4/15/2008", {"04/15/2008", "4/15/08"}},
    {L"zh-CN", "2008/4/15", {"2008/04/15"}},
};

// The setting of the locale this case runs under, which Wine must have made the user's.
const UserSetting& currentSetting()
{
    const auto expected = testing::expectedWineLocale();
    if (!expected) {
        ADD_FAILURE() << "no expectations for this LC_ALL; run under LC_ALL=C.UTF-8 or zh_CN.UTF-8";
        return kSettings[0];
    }
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    EXPECT_EQ(std::wstring(name), expected->name) << "the user's locale is not the one LC_ALL asked for";
    for (const UserSetting& setting : kSettings) {
        if (expected->name == setting.localeName)
            return setting;
    }
    ADD_FAILURE() << "no setting for the expected locale";
    return kSettings[0];
}

TEST(UserRegionalDates, WritesTheUsersShortDate)
{
    EXPECT_EQ(userRegionalDates().formatShort({2008, 4, 15}), currentSetting().shortDateOf20080415);
}

TEST(UserRegionalDates, ReadsBackWhatItWrites)
{
    const RegionalDates& dates = userRegionalDates();
    for (const CalendarDate date :
         {CalendarDate{2008, 4, 15}, CalendarDate{2008, 2, 29}, CalendarDate{2008, 12, 31},
          CalendarDate{2009, 1, 1}, CalendarDate{1999, 10, 5}}) {
        const std::string text = dates.formatShort(date);
        EXPECT_EQ(dates.parse(text), date) << text;
    }
}

TEST(UserRegionalDates, ReadsTheSettingsOwnSpellings)
{
    for (const char* text : currentSetting().ownFormsOf20080415)
        EXPECT_EQ(userRegionalDates().parse(text), (CalendarDate{2008, 4, 15})) << text;
}

TEST(UserRegionalDates, ReadsTheYearFirstFormsInEverySetting)
{
    for (const char* text : {"2008-04-15", "2008-4-15", "2008/4/15", "2008.4.15", "2008-04-15 00:00:00.000"})
        EXPECT_EQ(userRegionalDates().parse(text), (CalendarDate{2008, 4, 15})) << text;
}

TEST(UserRegionalDates, RefusesWhatIsNotADate)
{
    for (const char* text : {"", "   ", "abc", "15", "2009-02-29", "2/29/2009"})
        EXPECT_FALSE(userRegionalDates().parse(text)) << text;
}

}  // namespace
}  // namespace famenu
