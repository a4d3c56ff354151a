/*
 * Encodes rows of loosely typed SQLite values as a TDS result set. writeResultSet first converts
 * every value to its column's SQL type, then scans each column over all rows to fix its wire
 * layout, and only then writes the COLMETADATA token and one ROW token per row. This order is
 * needed because the metadata announces integer widths and text lengths that only the converted
 * values reveal. Any value that cannot take its column's type becomes NULL. parseDateTime turns
 * ISO-style text into the days-and-ticks pair that datetime carries.
 */
#include "tds/result_encoder.h"

#include "tds/text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace standin {
namespace {

constexpr std::uint8_t kTokenColMetadata = 0x81;
constexpr std::uint8_t kTokenRow = 0xD1;

// Fixed-width SQL types go out as their nullable N variants, so a NULL is written as a zero length
// byte.
constexpr std::uint8_t kTypeIntN = 0x26;
constexpr std::uint8_t kTypeBitN = 0x68;
constexpr std::uint8_t kTypeFloatN = 0x6D;
constexpr std::uint8_t kTypeDateTimeN = 0x6F;
constexpr std::uint8_t kTypeBigVarChar = 0xA7;
constexpr std::uint8_t kTypeBigChar = 0xAF;
constexpr std::uint8_t kTypeNVarChar = 0xE7;
constexpr std::uint8_t kTypeNChar = 0xEF;

constexpr std::uint16_t kFlagsNullable = 0x0009;
constexpr std::uint16_t kFlagsNotNull = 0x0008;
// In type info this declares a max type; as the two-byte length of a non-max text value it marks
// NULL.
constexpr std::uint16_t kMaxLengthMarker = 0xFFFF;
// PLP values are cut into chunks of at most this many bytes: a 9000-byte value goes out as chunks
// of 4000, 4000 and 1000.
constexpr std::uint32_t kPlpChunkSize = 4000;

using DateTimeValue = std::pair<std::int32_t, std::uint32_t>;
// A value after conversion to its column's type: NULL, integer, float, datetime or encoded text.
using Cell = std::variant<std::monostate, std::int64_t, double, DateTimeValue, Bytes>;

// How a column is carried on the wire; several SQL types share one kind.
enum class WireKind { Integer, Bit, Float, DateTime, AnsiText, UnicodeText };

WireKind wireKindOf(SqlType type)
{
    switch (type) {
        case SqlType::Int:
        case SqlType::SmallInt:
        case SqlType::TinyInt:
        case SqlType::BigInt:
            return WireKind::Integer;
        case SqlType::Bit:
            return WireKind::Bit;
        case SqlType::Float:
            return WireKind::Float;
        case SqlType::DateTime:
            return WireKind::DateTime;
        case SqlType::Char:
        case SqlType::VarChar:
            return WireKind::AnsiText;
        case SqlType::NChar:
        case SqlType::NVarChar:
            return WireKind::UnicodeText;
    }
    // Reached only for a value outside the enum; such a column is treated as Unicode text.
    return WireKind::UnicodeText;
}

bool isFixedLength(SqlType type)
{
    return type == SqlType::Char || type == SqlType::NChar;
}

// Strips spaces, tabs and line ends from both sides; empty or all-whitespace text gives an empty
// view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole trimmed text must be one number: "1.5x", "", or a value beyond double's range gives
// nullopt.
std::optional<double> parseDouble(std::string_view text)
{
    text = trimmed(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Integers pass through unchanged. Text is first tried as a whole integer, then as a real, and
// reals are truncated toward zero: " 3.7 " gives 3 and "-2.9" gives -2. "abc" gives nullopt, and
// so does 1e19, because magnitudes from 9.2e18 up would not fit in int64.
std::optional<std::int64_t> toInteger(const SqlValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    std::optional<double> real;
    if (const auto* d = std::get_if<double>(&value))
        real = *d;
    if (const auto* s = std::get_if<std::string>(&value)) {
        const std::string_view text = trimmed(*s);
        std::int64_t parsed = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
            return parsed;
        real = parseDouble(text);
    }
    if (!real || !std::isfinite(*real) || std::fabs(*real) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*real));
}

std::optional<double> toDouble(const SqlValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* s = std::get_if<std::string>(&value))
        return parseDouble(*s);
    return std::nullopt;
}

// The caller has already returned for NULL, so a value that is neither a string nor an integer is
// a double. It is written in its shortest round-trip form, so 0.1 becomes "0.1".
std::string toText(const SqlValue& value)
{
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    char buffer[32];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), std::get<double>(value)).ptr;
    return std::string(buffer, end);
}

// Appends spaces until the encoded value reaches the column's byte length; for UTF-16LE each space
// is followed by a zero byte. A longer value is left as it is. CHAR(5) "ab" gets three spaces;
// NCHAR(3) "a" (2 bytes) gets two spaces to reach 6 bytes.
Bytes padded(Bytes text, std::size_t toBytes, bool unicode)
{
    while (text.size() < toBytes) {
        text.push_back(' ');
        if (unicode)
            text.push_back(0);
    }
    return text;
}

// NULL stays NULL whatever the column; a value that cannot take the column's type also becomes
// NULL, through orNull.
Cell convert(const SqlValue& value, const ColumnInfo& column)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::monostate{};
    auto orNull = [](const auto& converted) -> Cell {
        if (converted)
            return *converted;
        return std::monostate{};
    };
    switch (wireKindOf(column.type)) {
        case WireKind::Integer:
        case WireKind::Bit:
            return orNull(toInteger(value));
        case WireKind::Float:
            return orNull(toDouble(value));
        case WireKind::DateTime: {
            if (const auto* s = std::get_if<std::string>(&value))
                return orNull(parseDateTime(*s));
            // A number as a datetime counts days from 1900-01-01, as the server converts it.
            const auto days = toDouble(value);
            if (!days)
                return std::monostate{};
            // A datetime tick is 1/300 second, so a day has 25,920,000 ticks.
            constexpr long kTicksPerDay = 86400L * 300;
            const double whole = std::floor(*days);
            // The fraction of a day becomes ticks, capped below a full day. 1.5 gives day 1 and
            // 12,960,000 ticks. -0.25 gives day -1 and 19,440,000 ticks, because floor rounds
            // down.
            const long ticks = std::min(std::lround((*days - whole) * kTicksPerDay), kTicksPerDay - 1);
            return DateTimeValue{static_cast<std::int32_t>(whole), static_cast<std::uint32_t>(ticks)};
        }
        case WireKind::AnsiText: {
            // Non-Unicode text goes out as converted by utf8ToGbk; CHAR columns are padded to
            // their declared length in bytes.
            Bytes text = utf8ToGbk(toText(value));
            return isFixedLength(column.type)
                       ? padded(std::move(text), static_cast<std::size_t>(column.length), false)
                       : text;
        }
        case WireKind::UnicodeText: {
            // Unicode text goes out as UTF-16LE with two bytes per unit, so NCHAR padding targets
            // twice the declared length.
            Bytes text = utf8ToUtf16le(toText(value));
            return isFixedLength(column.type)
                       ? padded(std::move(text), static_cast<std::size_t>(column.length) * 2, true)
                       : text;
        }
    }
    return std::monostate{};
}

// The wire layout of one column, fixed before any row is written.
struct WireColumn {
    WireKind kind = WireKind::Integer;
    // Either 4 or 8; only Integer columns read it.
    std::uint8_t integerWidth = 4;
    std::size_t declaredBytes = 0;  // text types
    bool maxType = false;           // text longer than maximumInlineTextBytes: PLP values
};

// Starts from the declared length (at least one unit) and BigInt's width, then widens from the
// values. Any integer outside int32 range makes the column 8 bytes wide, and the longest encoded
// text sets the byte length. NVARCHAR(10) starts at 20 bytes; a value encoded in 60 bytes raises
// it to 60. Anything over maximumInlineTextBytes turns the column into a max type.
WireColumn layoutOf(const ColumnInfo& column, const std::vector<std::vector<Cell>>& cells, std::size_t index)
{
    WireColumn wire;
    wire.kind = wireKindOf(column.type);
    const std::size_t unitBytes = wire.kind == WireKind::UnicodeText ? 2 : 1;
    wire.declaredBytes = static_cast<std::size_t>(std::max(column.length, 1)) * unitBytes;
    wire.integerWidth = column.type == SqlType::BigInt ? 8 : 4;
    for (const auto& row : cells) {
        // Every converted row has one cell per column, so index is always in range.
        const Cell& cell = row[index];
        if (const auto* i = std::get_if<std::int64_t>(&cell);
            i &&
            (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max()))
            wire.integerWidth = 8;
        if (const auto* text = std::get_if<Bytes>(&cell))
            wire.declaredBytes = std::max(wire.declaredBytes, text->size());
    }
    wire.maxType = wire.declaredBytes > maximumInlineTextBytes;
    return wire;
}

// Type info must agree with writeValue: the widths written here are the ones each value repeats in
// its own length byte.
void writeTypeInfo(ByteWriter& out, const ColumnInfo& column, const WireColumn& wire)
{
    switch (wire.kind) {
        case WireKind::Integer:
            out.u8(kTypeIntN);
            out.u8(wire.integerWidth);
            return;
        case WireKind::Bit:
            out.u8(kTypeBitN);
            out.u8(1);
            return;
        case WireKind::Float:
            out.u8(kTypeFloatN);
            out.u8(8);
            return;
        case WireKind::DateTime:
            out.u8(kTypeDateTimeN);
            out.u8(8);
            return;
        case WireKind::AnsiText:
        case WireKind::UnicodeText: {
            const bool unicode = wire.kind == WireKind::UnicodeText;
            if (wire.maxType) {
                out.u8(unicode ? kTypeNVarChar : kTypeBigVarChar);
                // Max types carry no length here; their values follow as PLP.
                out.u16(kMaxLengthMarker);
            } else {
                const bool fixed = isFixedLength(column.type);
                out.u8(unicode ? (fixed ? kTypeNChar : kTypeNVarChar)
                               : (fixed ? kTypeBigChar : kTypeBigVarChar));
                // This fits in 16 bits because a non-max column never declares more than
                // maximumInlineTextBytes.
                out.u16(static_cast<std::uint16_t>(wire.declaredBytes));
            }
            // Both text kinds carry the collation after their type and length.
            out.append(chinesePrcCollation);
            return;
        }
    }
}

// For max columns the value is an 8-byte total length, then length-prefixed chunks, then a
// zero-length chunk; NULL is the all-ones total. Other text has a 2-byte byte count with 0xFFFF
// meaning NULL, so an empty string (count 0) stays distinct from NULL.
void writeText(ByteWriter& out, const Cell& cell, bool maxType)
{
    const auto* text = std::get_if<Bytes>(&cell);
    if (maxType) {
        if (!text) {
            out.u64(~std::uint64_t{0});
            return;
        }
        out.u64(text->size());
        for (std::size_t at = 0; at < text->size(); at += kPlpChunkSize) {
            const std::size_t chunk = std::min<std::size_t>(kPlpChunkSize, text->size() - at);
            out.u32(static_cast<std::uint32_t>(chunk));
            out.append(std::span(*text).subspan(at, chunk));
        }
        out.u32(0);
        return;
    }
    if (!text) {
        out.u16(kMaxLengthMarker);
        return;
    }
    out.u16(static_cast<std::uint16_t>(text->size()));
    out.append(*text);
}

// Each fixed-width value starts with its own length byte, which is zero for NULL. The cell holds
// the alternative that convert produced for this kind, so the std::get calls match.
void writeValue(ByteWriter& out, const Cell& cell, const WireColumn& wire)
{
    const bool null = std::holds_alternative<std::monostate>(cell);
    switch (wire.kind) {
        case WireKind::Integer:
            if (null)
                return out.u8(0);
            out.u8(wire.integerWidth);
            if (wire.integerWidth == 8)
                return out.i64(std::get<std::int64_t>(cell));
            return out.i32(static_cast<std::int32_t>(std::get<std::int64_t>(cell)));
        case WireKind::Bit:
            if (null)
                return out.u8(0);
            out.u8(1);
            // Any non-zero integer, such as 5 or -1, is sent as 1.
            return out.u8(std::get<std::int64_t>(cell) != 0 ? 1 : 0);
        case WireKind::Float:
            if (null)
                return out.u8(0);
            out.u8(8);
            return out.f64(std::get<double>(cell));
        case WireKind::DateTime: {
            if (null)
                return out.u8(0);
            // Days since 1900-01-01, then ticks since midnight, as parseDateTime and convert
            // produce them.
            const auto& [days, ticks] = std::get<DateTimeValue>(cell);
            out.u8(8);
            out.i32(days);
            return out.u32(ticks);
        }
        case WireKind::AnsiText:
        case WireKind::UnicodeText:
            return writeText(out, cell, wire.maxType);
    }
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Counting years from March puts the leap day at the end of the year, so January and February
    // count with the year before.
    year -= month <= 2;
    // Eras of 400 years, each 146097 days long; subtracting 399 makes the division round down for
    // negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The day within a March-based year: (153*m+2)/5 gives the days before month m, with March as
    // 0.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The result is only used as a difference (parseDateTime subtracts 1900-01-01), so the fixed
    // epoch offset cancels.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

// Reads a four-digit year and two-digit month and day, then optionally a space or T, hh:mm, an
// optional :ss and an optional fraction. The fraction keeps its first three digits, padded on the
// right (".5" is 500 ms), and skips any further digits. Any other leftover text fails the parse.
std::optional<std::pair<std::int32_t, std::uint32_t>> parseDateTime(std::string_view text)
{
    text = trimmed(text);
    std::size_t at = 0;
    // Reads exactly `digits` characters as one number; fewer characters left, or a non-digit among
    // them, fails.
    auto number = [&](std::size_t digits, int& value) {
        if (at + digits > text.size())
            return false;
        const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + digits, value);
        if (ec != std::errc() || end != text.data() + at + digits)
            return false;
        at += digits;
        return true;
    };
    auto literal = [&](char c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!number(4, year) || !literal('-') || !number(2, month) || !literal('-') || !number(2, day))
        return std::nullopt;
    if (at < text.size()) {
        if (!literal(' ') && !literal('T'))
            return std::nullopt;
        if (!number(2, hour) || !literal(':') || !number(2, minute))
            return std::nullopt;
        if (literal(':')) {
            if (!number(2, second))
                return std::nullopt;
            if (literal('.')) {
                // A "." with no digits after it gives zero here, which fails.
                const std::size_t digits = std::min<std::size_t>(3, text.size() - at);
                if (digits == 0 || !number(digits, millisecond))
                    return std::nullopt;
                for (std::size_t i = digits; i < 3; ++i)
                    millisecond *= 10;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                    ++at;  // beyond milliseconds
            }
        }
        if (at != text.size())
            return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Days relative to 1900-01-01: 1900-01-02 gives 1, and 1899-12-31 gives -1.
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                              daysFromCivil(1900, 1, 1);
    const std::int64_t milliseconds = ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
    // Milliseconds become 1/300-second ticks, rounded to nearest. 00:00:00.005 is 5 ms, and
    // (15+5)/10 gives 2 ticks; 12:00:00 gives 12,960,000 ticks.
    return std::pair{static_cast<std::int32_t>(days),
                     static_cast<std::uint32_t>((milliseconds * 3 + 5) / 10)};
}

// Rows shorter than the column list are filled with NULL, and extra values are ignored. All cells
// are converted before any layout is computed.
void writeResultSet(TokenWriter& tokens, const std::vector<ColumnInfo>& columns,
                    const std::vector<std::vector<SqlValue>>& rows)
{
    std::vector<std::vector<Cell>> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<Cell>& converted = cells.emplace_back();
        converted.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            converted.push_back(i < row.size() ? convert(row[i], columns[i]) : Cell{});
    }
    std::vector<WireColumn> wire;
    for (std::size_t i = 0; i < columns.size(); ++i)
        wire.push_back(layoutOf(columns[i], cells, i));

    ByteWriter& out = tokens.out();
    out.u8(kTokenColMetadata);
    // The COLMETADATA column count is 16 bits.
    out.u16(static_cast<std::uint16_t>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // TDS 7.1 has a 2-byte user type; later versions have 4 bytes.
        if (tokens.version().legacyTds71())
            out.u16(0);  // user type
        else
            out.u32(0);
        out.u16(columns[i].nullable ? kFlagsNullable : kFlagsNotNull);
        writeTypeInfo(out, columns[i], wire[i]);
        tokens.bVarChar(columns[i].name);
    }
    // Each row is a ROW token followed by one value per column in metadata order, with no count;
    // the client reads the values by the layout just written.
    for (const auto& row : cells) {
        out.u8(kTokenRow);
        for (std::size_t i = 0; i < columns.size(); ++i)
            writeValue(out, row[i], wire[i]);
    }
}

}  // namespace standin
