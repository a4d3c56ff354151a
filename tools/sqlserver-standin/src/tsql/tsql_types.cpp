/*
 * Describes the engine's SqlType values: it classifies them, maps them to and from lower-case
 * T-SQL names through one shared table, ranks them by precedence, and writes and parses the
 * declared type text kept in the SQLite schema. It also holds ASCII case folding and UTF-8
 * character counting.
 */
#include "tsql/tsql_types.h"

#include <array>
#include <charconv>
#include <utility>

namespace standin {
namespace {

// Both typeName and typeFromName search this table, so a type missing here has no name and cannot
// be parsed.
constexpr std::array<std::pair<SqlType, std::string_view>, 11> kTypeNames = {{
    {SqlType::Int, "int"},
    {SqlType::SmallInt, "smallint"},
    {SqlType::TinyInt, "tinyint"},
    {SqlType::Bit, "bit"},
    {SqlType::BigInt, "bigint"},
    {SqlType::Float, "float"},
    {SqlType::DateTime, "datetime"},
    {SqlType::Char, "char"},
    {SqlType::VarChar, "varchar"},
    {SqlType::NChar, "nchar"},
    {SqlType::NVarChar, "nvarchar"},
}};

}  // namespace

bool isTextType(SqlType type)
{
    return type == SqlType::Char || type == SqlType::VarChar || type == SqlType::NChar ||
           type == SqlType::NVarChar;
}

bool isNumberType(SqlType type)
{
    // Everything that is neither text nor datetime counts as a number, so bit and float do too.
    return !isTextType(type) && type != SqlType::DateTime;
}

bool isPaddedTextType(SqlType type)
{
    return type == SqlType::Char || type == SqlType::NChar;
}

bool isNationalTextType(SqlType type)
{
    return type == SqlType::NChar || type == SqlType::NVarChar;
}

std::string_view typeName(SqlType type)
{
    for (const auto& [candidate, name] : kTypeNames)
        if (candidate == type)
            return name;
    // A type missing from the table gives an empty view.
    return {};
}

std::optional<SqlType> typeFromName(std::string_view name)
{
    for (const auto& [type, candidate] : kTypeNames)
        if (equalsIgnoringCase(candidate, name))
            return type;
    return std::nullopt;
}

// The higher rank wins: datetime 10, float 9, down through the integer types and bit to char 0.
// Every text type ranks below every number type, so int (7) meeting nvarchar (3) goes to int.
int typePrecedence(SqlType type)
{
    switch (type) {
        case SqlType::DateTime:
            return 10;
        case SqlType::Float:
            return 9;
        case SqlType::BigInt:
            return 8;
        case SqlType::Int:
            return 7;
        case SqlType::SmallInt:
            return 6;
        case SqlType::TinyInt:
            return 5;
        case SqlType::Bit:
            return 4;
        case SqlType::NVarChar:
            return 3;
        case SqlType::NChar:
            return 2;
        case SqlType::VarChar:
            return 1;
        case SqlType::Char:
            return 0;
    }
    return 0;
}

// Upper-cases by letter offset, which holds because every name in the table is lower-case letters.
// Length is added only for text: {NVarChar, 60} gives "NVARCHAR(60)", while Int gives "INT".
std::string declaredType(const TypeInfo& type)
{
    std::string text;
    for (char c : typeName(type.type))
        text += static_cast<char>(c - 'a' + 'A');
    if (isTextType(type.type))
        text += "(" + std::to_string(type.length) + ")";
    return text;
}

// The name is the text before '(' and the digits sit between '(' and the last character. A failed
// parse leaves length 0: "nvarchar(60)" gives {NVarChar, 60}, "int" gives {Int, 0}, and an unknown
// name gives nullopt.
std::optional<TypeInfo> parseDeclaredType(std::string_view declared)
{
    const auto open = declared.find('(');
    const auto type = typeFromName(declared.substr(0, open));
    if (!type)
        return std::nullopt;
    TypeInfo info{*type, 0};
    if (open != std::string_view::npos) {
        const auto digits = declared.substr(open + 1, declared.size() - open - 2);
        std::from_chars(digits.data(), digits.data() + digits.size(), info.length);
    }
    return info;
}

std::string foldCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test first skips folding strings that cannot match.
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

// Counts each byte that is not a continuation byte (10xxxxxx), so a two-byte character counts
// once.
int characterCount(std::string_view utf8)
{
    int count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace standin
