#pragma once
// SQL Server's column types as the engine keeps them: names, the text stored in the
// SQLite schema, and the precedence that decides implicit conversions.
#include "engine/engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

struct TypeInfo {
    SqlType type = SqlType::Int;
    int length = 0;  // characters, for the text types
};

bool isTextType(SqlType type);
bool isNumberType(SqlType type);      // the integer types, bit and float
bool isPaddedTextType(SqlType type);  // char and nchar
bool isNationalTextType(SqlType type);

// Lower-case T-SQL name: "int", "nvarchar", ...
std::string_view typeName(SqlType type);
// From a T-SQL type name in any letter case; nullopt for one the engine does not keep.
std::optional<SqlType> typeFromName(std::string_view name);

// Where two types meet, the one with the higher precedence wins.
int typePrecedence(SqlType type);

// The declared type written into the SQLite schema ("NVARCHAR(60)") and read back.
std::string declaredType(const TypeInfo& type);
std::optional<TypeInfo> parseDeclaredType(std::string_view declared);

// ASCII-only case folding, as SQLite compares names.
std::string foldCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Characters in UTF-8 text (code points).
int characterCount(std::string_view utf8);

}  // namespace standin
