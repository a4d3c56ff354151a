#pragma once
// T-SQL expressions as SQLite expressions, typed the way SQL Server types them. Where a
// text meets a number, the text is converted by a function that raises SQL Server's
// conversion errors; texts compare under TSQL_CI (case and trailing blanks ignored).
#include "tsql/tsql_ast.h"
#include "tsql/tsql_catalog.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Registered on every SQLite connection (tsql_sqlite_functions.h).
inline constexpr std::string_view kTextCollation = "TSQL_CI";

enum class ValueKind {
    Value,
    Null,       // the NULL literal, which takes any type
    Condition,  // a comparison or a combination of them: only WHERE takes it
};

struct Translated {
    std::string sql;
    ValueKind kind = ValueKind::Value;
    TypeInfo type;
    bool nullable = true;
    bool hasAggregate = false;
    std::optional<std::string> bareColumn;  // "T.c": a column used outside any aggregate
};

// Where an expression stands: the table its columns come from and whether aggregates may appear.
struct Scope {
    const TableInfo* table = nullptr;
    std::optional<std::string> alias;
    const TableInfo* joined = nullptr;  // the JOIN's table: every column is then qualified
    std::optional<std::string> joinedAlias;
    bool aggregatesAllowed = false;
    std::string_view clause;  // "WHERE", "SET", "VALUES": names the clause in messages
};

// Throws TsqlError for unknown columns and functions, type clashes and misplaced aggregates.
Translated translateExpression(const Expr& expr, const Scope& scope);

// The expression's value converted for storing into a column of the given type.
std::string assignmentSql(const Translated& value, const ColumnInfo& target);

// A condition for WHERE; throws 4145 for a plain value.
std::string conditionSql(const Expr& expr, const Scope& scope);

std::string quoteName(std::string_view name);
std::string quoteText(std::string_view text);

}  // namespace standin
