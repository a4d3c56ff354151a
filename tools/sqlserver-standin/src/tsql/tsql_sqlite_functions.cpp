/*
 * Implements the SQLite scalar functions and the text collation that translated statements call,
 * so that conversion, truncation and division follow SQL Server's rules. Each function reports
 * failure through raise, which sets the SQLite error and also stores the full ServerMessage into
 * the optional attached as user data by registerTsqlFunctions. The caller can then report the
 * server's number and text instead of SQLite's. Number conversion dispatches on the argument's
 * storage class to integerResult, floatResult or textToNumber, which share the bounds of rangeOf
 * and the messages of overflow.
 */
#include "tsql/tsql_sqlite_functions.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_expression_translator.h"
#include "tsql/tsql_types.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace standin {
namespace {

// A null text pointer gives an empty view; otherwise sqlite3_value_bytes supplies the length.
std::string_view textArgument(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text == nullptr ? std::string_view{}
                           : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// The user data is the optional pointer passed at registration; the text goes to SQLite, with -1
// so its length comes from the terminator, before the message is moved, since the move would take
// that text away.
void raise(sqlite3_context* context, ServerMessage message)
{
    auto* raised = static_cast<std::optional<ServerMessage>*>(sqlite3_user_data(context));
    sqlite3_result_error(context, message.text.c_str(), -1);
    *raised = std::move(message);
}

// Only space characters are stripped, not tabs or newlines.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

struct IntegerRange {
    std::int64_t minimum;
    std::int64_t maximum;
};

// TinyInt is unsigned, 0 to 255; SmallInt and Int use the signed 16 and 32 bit limits, and any
// other type falls back to the full 64 bit range.
IntegerRange rangeOf(SqlType type)
{
    switch (type) {
        case SqlType::TinyInt:
            return {0, 255};
        case SqlType::SmallInt:
            return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
        case SqlType::Int:
            return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
        default:
            return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

// TinyInt and SmallInt get error 220, which quotes the value; every other type gets 8115 without
// it.
ServerMessage overflow(SqlType target, std::string_view value)
{
    if (target == SqlType::TinyInt || target == SqlType::SmallInt) {
        return serverError(220, 16,
                           "Arithmetic overflow error for data type " + std::string(typeName(target)) +
                               ", value = " + std::string(value) + ".");
    }
    return serverError(8115, 16,
                       "Arithmetic overflow error converting expression to data type " +
                           std::string(typeName(target)) + ".");
}

// Float and Bit never overflow, and Bit is 1 for any nonzero value; other targets are range
// checked, so 300 into TinyInt raises 220.
void integerResult(sqlite3_context* context, std::int64_t value, SqlType target)
{
    if (target == SqlType::Float) {
        sqlite3_result_double(context, static_cast<double>(value));
    } else if (target == SqlType::Bit) {
        sqlite3_result_int(context, value != 0);
    } else {
        const IntegerRange range = rangeOf(target);
        if (value < range.minimum || value > range.maximum)
            return raise(context, overflow(target, std::to_string(value)));
        sqlite3_result_int64(context, value);
    }
}

void floatResult(sqlite3_context* context, double value, SqlType target)
{
    if (target == SqlType::Float) {
        sqlite3_result_double(context, value);
    } else if (target == SqlType::Bit) {
        sqlite3_result_int(context, value != 0);
    } else {
        // Float to an integer type drops the fraction, as SQL Server does.
        const double whole = std::trunc(value);
        const IntegerRange range = rangeOf(target);
        // The negated form also rejects a NaN, which fails both comparisons; -3.7 into TinyInt
        // truncates to -3 and raises 220 quoting the original value.
        if (!(whole >= static_cast<double>(range.minimum) && whole <= static_cast<double>(range.maximum)))
            return raise(context, overflow(target, std::to_string(value)));
        sqlite3_result_int64(context, static_cast<std::int64_t>(whole));
    }
}

// Text to a number: blanks around it are allowed and an empty text is 0.
void textToNumber(sqlite3_context* context, std::string_view text, SqlType target,
                  std::string_view sourceType)
{
    // Text of spaces alone also counts as empty here.
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty())
        return target == SqlType::Float ? sqlite3_result_double(context, 0) : sqlite3_result_int(context, 0);

    if (target == SqlType::Float) {
        double value = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        // The whole trimmed text must be consumed, so '1.5x' or '1,5' fails with 8114 naming the
        // source type.
        if (error != std::errc{} || end != trimmed.data() + trimmed.size()) {
            return raise(context,
                         serverError(8114, 16,
                                     "Error converting data type " + std::string(sourceType) + " to float."));
        }
        return sqlite3_result_double(context, value);
    }
    // Only a Bit target accepts the words true and false, in any case.
    if (target == SqlType::Bit &&
        (equalsIgnoringCase(trimmed, "true") || equalsIgnoringCase(trimmed, "false")))
        return sqlite3_result_int(context, equalsIgnoringCase(trimmed, "true"));

    std::string_view digits = trimmed;
    // from_chars rejects a leading plus, so it is removed; a lone '+' leaves nothing and fails
    // below.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value beyond 64 bits fails with 248, quoting the untrimmed text; one inside 64 bits but
    // outside the target reaches integerResult and fails there.
    if (error == std::errc::result_out_of_range) {
        return raise(context, serverError(248, 16,
                                          "The conversion of the " + std::string(sourceType) + " value '" +
                                              std::string(text) + "' overflowed an " +
                                              std::string(typeName(target)) + " column."));
    }
    // A decimal such as '1.5' stops from_chars at the dot, so it is a conversion failure rather
    // than a truncation.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
        return raise(context, conversionFailed(sourceType, text, typeName(target)));
    integerResult(context, value, target);
}

// tsql_to_number(value, 'int', 'varchar'): the value in a number type; the third
// argument names the value's own type for messages.
void toNumber(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // An unrecognised type name falls back to Int.
    const auto target = typeFromName(textArgument(arguments[1])).value_or(SqlType::Int);
    // NULL stays NULL for every target; the third argument is read only for text and blob values.
    switch (sqlite3_value_type(arguments[0])) {
        case SQLITE_NULL:
            return sqlite3_result_null(context);
        case SQLITE_INTEGER:
            return integerResult(context, sqlite3_value_int64(arguments[0]), target);
        case SQLITE_FLOAT:
            return floatResult(context, sqlite3_value_double(arguments[0]), target);
        default:
            return textToNumber(context, textArgument(arguments[0]), target, textArgument(arguments[2]));
    }
}

std::string floatText(double value)
{
    char buffer[32];
    // Without a precision to_chars writes the shortest text that reads back to the same double, so
    // 0.1 gives '0.1', not to_string's six decimals.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::to_string(value);
}

// tsql_to_text(value, length, pad): text of at most length characters, padded with
// blanks to length when pad is 1 (char, nchar).
void toText(sqlite3_context* context, int, sqlite3_value** arguments)
{
    std::string text;
    switch (sqlite3_value_type(arguments[0])) {
        case SQLITE_NULL:
            return sqlite3_result_null(context);
        case SQLITE_INTEGER:
            text = std::to_string(sqlite3_value_int64(arguments[0]));
            break;
        case SQLITE_FLOAT:
            text = floatText(sqlite3_value_double(arguments[0]));
            break;
        default:
            text = textArgument(arguments[0]);
            break;
    }
    // Numbers are made text first, so 12345 into a length of 4 fails like a long string.
    const int length = sqlite3_value_int(arguments[1]);
    int characters = characterCount(text);
    // Blanks beyond the length are dropped silently; anything else does not fit.
    while (characters > length && !text.empty() && text.back() == ' ') {
        text.pop_back();
        --characters;
    }
    // For length 3, 'abc  ' loses its trailing blanks and fits, while 'abcd' raises 8152.
    if (characters > length)
        return raise(context, serverError(8152, 16, "String or binary data would be truncated.", 14));
    // Padding follows the fit check, so length minus characters is never negative; 'ab' at length
    // 5 with pad 1 gains three blanks.
    if (sqlite3_value_int(arguments[2]) != 0)
        text.append(static_cast<std::size_t>(length - characters), ' ');
    // SQLITE_TRANSIENT makes SQLite copy the local string before it is destroyed.
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Consumes up to maximumDigits leading digits into value and succeeds when at least minimumDigits
// were read; more digits after the maximum remain as leftover text for the caller.
bool readNumber(std::string_view& text, int minimumDigits, int maximumDigits, int& value)
{
    int digits = 0;
    value = 0;
    while (digits < maximumDigits && !text.empty() && text.front() >= '0' && text.front() <= '9') {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    return digits >= minimumDigits;
}

bool readSeparator(std::string_view& text, std::string_view separators)
{
    if (text.empty() || separators.find(text.front()) == std::string_view::npos)
        return false;
    text.remove_prefix(1);
    return true;
}

// Divisible by 4, except centuries not divisible by 400.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 'YYYY-MM-DD', 'YYYY/M/D', 'YYYY.M.D' or 'YYYYMMDD', optionally with 'hh:mm[:ss[.fff]]'.
std::optional<std::string> normalisedDateTime(std::string_view text)
{
    text = trimBlanks(text);
    // Every field starts at zero, so a date without time becomes midnight.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    // The compact form is taken only when the first eight characters are digits and a ninth, if
    // present, starts a time; otherwise the year must be followed by a separator.
    if (text.size() >= 8 && text.find_first_not_of("0123456789") >= 8 &&
        (text.size() == 8 || text[8] == ' ' || text[8] == 'T')) {
        if (!readNumber(text, 4, 4, year) || !readNumber(text, 2, 2, month) || !readNumber(text, 2, 2, day))
            return std::nullopt;
    } else if (!readNumber(text, 4, 4, year) || !readSeparator(text, "-/.") ||
               !readNumber(text, 1, 2, month) || !readSeparator(text, "-/.") ||
               !readNumber(text, 1, 2, day)) {
        return std::nullopt;
    }
    // Once a space or T follows the date, hours and minutes are required; seconds and the fraction
    // stay optional.
    if (readSeparator(text, " T")) {
        if (!readNumber(text, 1, 2, hour) || !readSeparator(text, ":") || !readNumber(text, 1, 2, minute))
            return std::nullopt;
        if (readSeparator(text, ":")) {
            if (!readNumber(text, 1, 2, second))
                return std::nullopt;
            if (readSeparator(text, ".")) {
                std::string_view fraction = text;
                if (!readNumber(text, 1, 3, millisecond))
                    return std::nullopt;
                // The fraction is scaled by the digits read, so '.5' gives 500 and '.05' gives 50
                // milliseconds; a fourth digit is left over and rejects the text below.
                for (std::size_t digits = fraction.size() - text.size(); digits < 3; ++digits)
                    millisecond *= 10;
            }
        }
    }
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Parsed numbers are never negative, so only upper bounds of the time fields are checked;
    // leftover text or a year before 1753 also rejects.
    if (!text.empty() || year < 1753 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    // February gains a day in leap years.
    if (day > kDaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0))
        return std::nullopt;
    char buffer[64];
    // Fixed-width, zero-padded fields give every stored value one layout that sorts by time as
    // plain text.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute,
                  second, millisecond);
    return std::string(buffer);
}

// tsql_to_datetime(text): the date as 'YYYY-MM-DD hh:mm:ss.fff', the one form stored.
void toDateTime(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto value = normalisedDateTime(textArgument(arguments[0]));
    if (!value) {
        // Every parse failure, including an impossible day, gives error 241.
        return raise(
            context,
            serverError(241, 16,
                        "Conversion failed when converting date and/or time from character string."));
    }
    sqlite3_result_text(context, value->c_str(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
}

// tsql_nonzero(divisor): SQL Server fails a division by zero where SQLite gives NULL.
void nonZero(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const int type = sqlite3_value_type(arguments[0]);
    // Only integer or float zero fails; NULL, text and nonzero values pass through unchanged.
    if ((type == SQLITE_INTEGER && sqlite3_value_int64(arguments[0]) == 0) ||
        (type == SQLITE_FLOAT && sqlite3_value_double(arguments[0]) == 0))
        return raise(context, serverError(8134, 16, "Divide by zero error encountered."));
    sqlite3_result_value(context, arguments[0]);
}

// Case-insensitive (ASCII) and blind to trailing blanks, as a _CI_ collation compares.
int compareText(void*, int leftLength, const void* leftData, int rightLength, const void* rightData)
{
    std::string_view left(static_cast<const char*>(leftData), static_cast<std::size_t>(leftLength));
    std::string_view right(static_cast<const char*>(rightData), static_cast<std::size_t>(rightLength));
    // Trailing spaces are cut from both sides first, so 'abc' and 'abc  ' compare equal.
    while (!left.empty() && left.back() == ' ')
        left.remove_suffix(1);
    while (!right.empty() && right.back() == ' ')
        right.remove_suffix(1);
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Only ASCII A to Z fold; bytes compare unsigned, so UTF-8 lead bytes sort after ASCII.
        auto fold = [](char c) {
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        };
        const int difference = fold(left[i]) - fold(right[i]);
        if (difference != 0)
            return difference;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

}  // namespace

void registerTsqlFunctions(sqlite3* db, std::optional<ServerMessage>* raised)
{
    // Every function is deterministic over UTF-8 and carries raised as its user data, which is how
    // raise finds it.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "tsql_to_number", 3, kFlags, raised, toNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_to_text", 3, kFlags, raised, toText, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_to_datetime", 1, kFlags, raised, toDateTime, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_nonzero", 1, kFlags, raised, nonZero, nullptr, nullptr, nullptr);
    const std::string collation(kTextCollation);
    sqlite3_create_collation_v2(db, collation.c_str(), SQLITE_UTF8, nullptr, compareText, nullptr);
}

}  // namespace standin
