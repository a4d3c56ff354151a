#include "period/regional_dates.h"

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale is POSIX, declared here only

// Without regional settings of the Windows kind: the year-first forms the suite stores,
// then the locale's own date form. Written back year first without leading zeros,
// a form the suite reads in any regional setting.
namespace famenu {
namespace {

std::optional<CalendarDate> parseLocaleDate(std::string_view text)
{
    locale_t locale = newlocale(LC_TIME_MASK, "", locale_t{});
    if (locale == locale_t{})
        return std::nullopt;
    const std::string format = nl_langinfo_l(D_FMT, locale);
    freelocale(locale);
    if (format.empty())
        return std::nullopt;

    const std::string owned(text);
    std::tm parts{};
    const char* end = strptime(owned.c_str(), format.c_str(), &parts);
    if (end == nullptr || *end != '\0')
        return std::nullopt;
    const CalendarDate date{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
    if (!isValidDate(date))
        return std::nullopt;
    return date;
}

class PosixRegionalDates final : public RegionalDates {
public:
    std::optional<CalendarDate> parse(std::string_view text) const override
    {
        if (auto date = parseYearFirstDate(text))
            return date;
        return parseLocaleDate(text);
    }

    std::string formatShort(const CalendarDate& date) const override { return formatYearFirstDate(date); }
};

}  // namespace

const RegionalDates& userRegionalDates()
{
    static const PosixRegionalDates dates;
    return dates;
}

}  // namespace famenu
