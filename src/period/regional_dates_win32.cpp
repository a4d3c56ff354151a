#include "period/regional_dates.h"

#include <windows.h>
#include <oleauto.h>  // after windows.h, which it needs
#include <string>

// The user's regional settings, as the suite itself reads and writes dates: the short
// date form for writing, the system's date reading under the user's locale for reading.
// The year-first forms the suite stores are read in every setting.
namespace famenu {
namespace {

std::string utf8Of(const std::wstring& wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                        nullptr);
    return text;
}

std::wstring wideOf(std::string_view text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::optional<CalendarDate> parseUserDate(std::string_view text)
{
    std::wstring wide = wideOf(text);  // the declaration takes a non-const pointer
    DATE value = 0;
    if (FAILED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &value)))
        return std::nullopt;
    SYSTEMTIME parts{};
    if (!VariantTimeToSystemTime(value, &parts))
        return std::nullopt;
    const CalendarDate date{parts.wYear, parts.wMonth, parts.wDay};
    if (!isValidDate(date))
        return std::nullopt;
    return date;
}

class Win32RegionalDates final : public RegionalDates {
public:
    std::optional<CalendarDate> parse(std::string_view text) const override
    {
        if (auto date = parseYearFirstDate(text))
            return date;
        return parseUserDate(text);
    }

    std::string formatShort(const CalendarDate& date) const override
    {
        SYSTEMTIME parts{};
        parts.wYear = static_cast<WORD>(date.year);
        parts.wMonth = static_cast<WORD>(date.month);
        parts.wDay = static_cast<WORD>(date.day);
        const int size =
            GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, nullptr, 0, nullptr);
        if (size <= 0)
            return formatYearFirstDate(date);  // outside the system's calendar: a form the suite reads anyway
        std::wstring text(static_cast<std::size_t>(size), L'\0');
        GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, text.data(), size,
                        nullptr);
        text.resize(static_cast<std::size_t>(size - 1));  // without the terminating NUL
        return utf8Of(text);
    }
};

}  // namespace

const RegionalDates& userRegionalDates()
{
    static const Win32RegionalDates dates;
    return dates;
}

}  // namespace famenu
