#include "period/regional_dates.h"

#include <cctype>
#include <charconv>
#include <string>

namespace famenu {
namespace {

// Reads 1..maxDigits digits at pos; advances pos.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, std::size_t maxDigits)
{
    const std::size_t start = pos;
    while (pos < text.size() && pos - start < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos == start)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data() + start, text.data() + pos, value);
    return value;
}

bool isTimeOfDay(std::string_view rest)
{
    // "hh:mm[:ss[.fff]]" as a server writes a datetime; only its shape matters here.
    if (rest.empty())
        return true;
    if (rest.front() != ' ' && rest.front() != 'T')
        return false;
    rest.remove_prefix(1);
    if (rest.empty())
        return false;
    for (char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
            return false;
    return rest.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<CalendarDate> parseYearFirstDate(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);

    std::size_t pos = 0;
    const auto year = readNumber(text, pos, 4);
    if (!year || pos != 4 || pos >= text.size())
        return std::nullopt;
    const char separator = text[pos];
    if (separator != '-' && separator != '/' && separator != '.')
        return std::nullopt;
    ++pos;
    const auto month = readNumber(text, pos, 2);
    if (!month || pos >= text.size() || text[pos] != separator)
        return std::nullopt;
    ++pos;
    const auto day = readNumber(text, pos, 2);
    if (!day || !isTimeOfDay(text.substr(pos)))
        return std::nullopt;

    const CalendarDate date{*year, *month, *day};
    if (!isValidDate(date))
        return std::nullopt;
    return date;
}

std::string formatYearFirstDate(const CalendarDate& date)
{
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

}  // namespace famenu
