/*
 * Translates a parsed T-SQL expression tree into SQLite SQL text. Alongside the text it returns
 * the SQL Server type, the nullability, whether an aggregate occurs inside, and the first bare
 * column met. translate dispatches on the node kind to helpers for literals, columns, calls,
 * unary, comparison and arithmetic nodes. Those helpers call back into translate for their
 * operands and merge the two results through combined. Mixed types are reconciled by type
 * precedence, with the lower side wrapped in a conversion function call, and text comparisons gain
 * the TSQL_CI collation. Scope supplies the tables for column lookup and names the clause whose
 * rules govern aggregates; errors are thrown as TsqlError with SQL Server's numbers.
 */
#include "tsql/tsql_expression_translator.h"

#include "tsql/tsql_errors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace standin {
namespace {

// Caps on a concatenation's typed length: two varchar(5000) operands give varchar(8000), not
// varchar(10000).
constexpr int kMaximumVarCharLength = 8000;
constexpr int kMaximumNVarCharLength = 4000;
// The clause of a scope inside an aggregate's argument, where another aggregate may not appear.
constexpr std::string_view kInsideAggregate = "aggregate";

// The type name SQL Server puts into conversion messages.
std::string_view messageTypeName(SqlType type)
{
    // Fixed-width text types are reported under their variable-width names, so a char value that
    // fails to convert is described as varchar.
    if (type == SqlType::Char)
        return typeName(SqlType::VarChar);
    if (type == SqlType::NChar)
        return typeName(SqlType::NVarChar);
    return typeName(type);
}

std::string_view operatorName(std::string_view op)
{
    // Only the five arithmetic operators reach this function, so the fallthrough name serves "%".
    if (op == "+")
        return "add";
    if (op == "-")
        return "subtract";
    if (op == "*")
        return "multiply";
    if (op == "/")
        return "divide";
    return "modulo";
}

// The last token of an expression, which SQL Server names in "near '...'" messages.
std::string nearText(const Expr& expr)
{
    // For a column it is the last name part, "a" for t.a. A call ends at its closing parenthesis.
    // Unary and binary nodes recurse into their last operand, so x AND y is reported through y's
    // last token. Literals give their own text.
    switch (expr.kind) {
        case Expr::Kind::Null:
            return "NULL";
        case Expr::Kind::Column:
            return expr.name.last();
        case Expr::Kind::Call:
            return ")";
        case Expr::Kind::IsNull:
            return "NULL";
        case Expr::Kind::Unary:
        case Expr::Kind::Binary:
            return nearText(*expr.operands.back());
        default:
            return expr.text;
    }
}

[[noreturn]] void operandTypeInvalid(SqlType type, std::string_view operation)
{
    // Example: applying SUM to a varchar operand reports "Operand data type varchar is invalid for
    // sum operator.".
    throw TsqlError(serverError(8117, 16,
                                "Operand data type " + std::string(typeName(type)) + " is invalid for " +
                                    std::string(operation) + " operator."));
}

[[noreturn]] void implicitConversionRefused(SqlType from, SqlType to)
{
    throw TsqlError(serverError(257, 16,
                                "Implicit conversion from data type " + std::string(typeName(from)) + " to " +
                                    std::string(typeName(to)) +
                                    " is not allowed. Use the CONVERT function to run this query."));
}

// The value in another type, converted as SQL Server converts implicitly.
std::string convertedSql(const Translated& value, SqlType to)
{
    // A NULL literal, an identical type, number to number and text to text all return the SQL
    // unchanged; only the cases below wrap it.
    const SqlType from = value.type.type;
    if (value.kind == ValueKind::Null || from == to || (isNumberType(from) && isNumberType(to)) ||
        (isTextType(from) && isTextType(to)))
        return value.sql;
    if (isTextType(from) && isNumberType(to)) {
        // The target type name tells the function what to produce, and the source's message type
        // name lets its conversion error use SQL Server's wording, as in error 245.
        return "tsql_to_number(" + value.sql + ", '" + std::string(typeName(to)) + "', '" +
               std::string(messageTypeName(from)) + "')";
    }
    if (isTextType(from) && to == SqlType::DateTime)
        return "tsql_to_datetime(" + value.sql + ")";
    // Every other pairing, such as datetime against a number or a number against datetime, throws
    // 257.
    implicitConversionRefused(from, to);
}

std::string withCollation(const std::string& sql)
{
    // An explicit COLLATE on either operand governs an SQLite comparison, so comparison adds it to
    // the left side only.
    return sql + " COLLATE " + std::string(kTextCollation);
}

// Declared ahead because the helpers below recurse into it for their operands.
Translated translate(const Expr& expr, const Scope& scope);

Translated valueOperand(const Expr& expr, const Scope& scope, std::string_view op)
{
    Translated operand = translate(expr, scope);
    // A comparison, AND/OR or IS NULL cannot stand where a value is needed; 102 names the
    // operator, so (a = 1) + 2 reports near '+'.
    if (operand.kind == ValueKind::Condition)
        throw TsqlError(incorrectSyntax(op));
    return operand;
}

Translated conditionOperand(const Expr& expr, const Scope& scope)
{
    Translated operand = translate(expr, scope);
    // A plain value where a condition is needed gives 4145 naming its last token, so WHERE a
    // reports near 'a'.
    if (operand.kind != ValueKind::Condition)
        throw TsqlError(notBooleanCondition(nearText(expr)));
    return operand;
}

Translated combined(std::string sql, ValueKind kind, TypeInfo type, const Translated& left,
                    const Translated& right)
{
    Translated result;
    result.sql = std::move(sql);
    result.kind = kind;
    result.type = type;
    // The aggregate flag spreads from either side. bareColumn keeps the left side's if it has one,
    // so only the first column met is reported. nullable stays at its default of true.
    result.hasAggregate = left.hasAggregate || right.hasAggregate;
    result.bareColumn = left.bareColumn ? left.bareColumn : right.bareColumn;
    return result;
}

Translated integerLiteral(const std::string& digits)
{
    Translated result;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars fails on overflow and stops early on anything but digits; either way the literal
    // is treated as too large for bigint.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        // Beyond bigint: SQL Server makes it a decimal; the engine keeps it as float.
        result.sql = digits + ".0";
        result.type = {SqlType::Float, 0};
    } else {
        result.sql = std::to_string(value);
        // Example: 2147483647 stays int, while 2147483648 becomes bigint.
        result.type = {value > std::numeric_limits<std::int32_t>::max() ? SqlType::BigInt : SqlType::Int, 0};
    }
    result.nullable = false;
    return result;
}

Translated stringLiteral(const Expr& expr)
{
    Translated result;
    // quoteText doubles embedded single quotes, so the literal reaches SQLite unchanged.
    result.sql = quoteText(expr.text);
    // An N'...' literal is nvarchar, any other is varchar. The length is the character count with
    // a floor of 1, so '' is typed varchar(1).
    result.type = {expr.national ? SqlType::NVarChar : SqlType::VarChar,
                   std::max(1, characterCount(expr.text))};
    result.nullable = false;
    return result;
}

// Holds pointers into a Scope, so it is only valid while that Scope lives; scopeTables builds
// these fresh for each column lookup.
struct ScopeTable {
    const TableInfo* table;
    const std::optional<std::string>* alias;

    // How the query names it: its alias, else its own name.
    const std::string& qualifier() const { return *alias ? **alias : table->name; }
};

std::vector<ScopeTable> scopeTables(const Scope& scope)
{
    std::vector<ScopeTable> tables;
    // At most two entries, the FROM table then the JOIN's table; either may be absent.
    if (scope.table != nullptr)
        tables.push_back({scope.table, &scope.alias});
    if (scope.joined != nullptr)
        tables.push_back({scope.joined, &scope.joinedAlias});
    return tables;
}

const ColumnInfo* findIn(const TableInfo& table, const std::string& name)
{
    // The first column whose name matches in any letter case, or null when there is none.
    const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                    [&](const ColumnInfo& c) { return equalsIgnoringCase(c.name, name); });
    return found == table.columns.end() ? nullptr : &*found;
}

Translated column(const Expr& expr, const Scope& scope)
{
    const std::string& columnName = expr.name.last();
    std::vector<ScopeTable> tables = scopeTables(scope);
    // A qualified name keeps only the tables whose alias, or own name when unaliased, matches the
    // part just before the column. Example: with FROM Orders o, o.Id binds, while Orders.Id
    // matches nothing and throws 4104.
    if (expr.name.parts.size() > 1) {
        const std::string& qualifier = expr.name.parts[expr.name.parts.size() - 2];
        std::erase_if(tables,
                      [&](const ScopeTable& t) { return !equalsIgnoringCase(qualifier, t.qualifier()); });
        if (tables.empty()) {
            throw TsqlError(serverError(
                4104, 16, "The multi-part identifier \"" + expr.name.text() + "\" could not be bound."));
        }
    }
    const ScopeTable* source = nullptr;
    const ColumnInfo* found = nullptr;
    // Every remaining table is searched. A second match throws 209, as for an unqualified Id when
    // both joined tables have an Id column.
    for (const ScopeTable& table : tables) {
        if (const ColumnInfo* match = findIn(*table.table, columnName)) {
            if (found != nullptr)
                throw TsqlError(serverError(209, 16, "Ambiguous column name '" + columnName + "'."));
            source = &table;
            found = match;
        }
    }
    if (found == nullptr)
        throw TsqlError(invalidColumnName(columnName));
    Translated result;
    // Names are qualified only when a join is present; this uses the query's alias, so a
    // single-table query emits bare quoted column names.
    result.sql = scope.joined != nullptr ? quoteName(source->qualifier()) + "." + quoteName(found->name)
                                         : quoteName(found->name);
    result.type = {found->type, found->length};
    result.nullable = found->nullable;
    // bareColumn uses the table's own name, not its alias: "Orders.Id" even when the query says
    // o.Id.
    result.bareColumn = source->table->name + "." + found->name;
    return result;
}

Translated aggregate(const Expr& expr, const Scope& scope)
{
    // The function name is folded with foldCase before being compared with the lower-case names
    // below, so MAX, Max and max are handled alike.
    const std::string function = foldCase(expr.text);
    // GETDATE() is handled here even though it is not an aggregate: it gives local time with
    // fractional seconds through strftime's %f. Given arguments or *, it falls through to error
    // 195.
    if (function == "getdate" && expr.operands.empty() && !expr.star) {
        Translated now;
        now.sql = "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
        now.type = {SqlType::DateTime, 0};
        now.nullable = false;
        return now;
    }
    if (function != "max" && function != "min" && function != "count" && function != "sum")
        throw TsqlError(
            serverError(195, 15, "'" + expr.text + "' is not a recognized built-in function name."));
    // This check must come before the aggregatesAllowed one, because the inner scope also clears
    // that flag. Without it, MAX(MAX(a)) would report 147 with "aggregate" as the clause name.
    if (scope.clause == kInsideAggregate) {
        throw TsqlError(serverError(130, 16,
                                    "Cannot perform an aggregate function on an expression containing an "
                                    "aggregate or a subquery."));
    }
    if (!scope.aggregatesAllowed) {
        // An UPDATE's SET list gets 157; every other clause gets 147 naming it, for example
        // "WHERE".
        if (scope.clause == "SET")
            throw TsqlError(
                serverError(157, 15, "An aggregate may not appear in the set list of an UPDATE statement."));
        throw TsqlError(
            serverError(147, 15,
                        "An aggregate may not appear in the " + std::string(scope.clause) +
                            " clause unless it is in a subquery contained in a HAVING clause or a "
                            "select list, and the column being aggregated is an outer reference."));
    }

    Translated result;
    result.hasAggregate = true;
    // Only COUNT takes *; SUM(*) gives 102 near '*'. The star check precedes the argument count
    // check because COUNT(*) has no operands.
    if (expr.star) {
        if (function != "count")
            throw TsqlError(incorrectSyntax("*"));
        result.sql = "COUNT(*)";
        result.type = {SqlType::Int, 0};
        result.nullable = false;
        return result;
    }
    if (expr.operands.size() != 1) {
        // Example: COUNT() and MAX(a, b) both report 174.
        throw TsqlError(serverError(174, 15, "The " + function + " function requires 1 argument(s)."));
    }

    // A copy of the scope keeps the same tables, but its operand may contain no aggregate, which
    // the check at the top of this function enforces.
    Scope inner = scope;
    inner.aggregatesAllowed = false;
    inner.clause = kInsideAggregate;
    const Translated operand = valueOperand(*expr.operands.front(), inner, ")");
    // MAX(NULL), COUNT(NULL) and similar calls report 8117 naming the function.
    if (operand.kind == ValueKind::Null) {
        throw TsqlError(
            serverError(8117, 16, "Operand data type NULL is invalid for " + function + " operator."));
    }

    // Text arguments are collated so that MAX and MIN order texts under TSQL_CI.
    const std::string argument = isTextType(operand.type.type) ? withCollation(operand.sql) : operand.sql;
    if (function == "count") {
        result.sql = "COUNT(" + argument + ")";
        result.type = {SqlType::Int, 0};
        result.nullable = false;
        return result;
    }
    if (function == "sum") {
        const SqlType type = operand.type.type;
        // Bit and non-number operands are rejected. bigint and float sums keep their type, and any
        // other number type sums as int; nullable stays true.
        if (!isNumberType(type) || type == SqlType::Bit)
            operandTypeInvalid(type, "sum");
        result.type = {type == SqlType::BigInt || type == SqlType::Float ? type : SqlType::Int, 0};
    } else {
        // MAX and MIN keep the operand's type, including its length.
        result.type = operand.type;
    }
    result.sql = function + "(" + argument + ")";
    return result;
}

Translated comparison(const Expr& expr, const Scope& scope)
{
    std::string op = expr.text;
    // SQL Server's !=, !< and !> are rewritten for SQLite; !< means "not less than", so it becomes
    // >=.
    if (op == "!=")
        op = "<>";
    else if (op == "!<")
        op = ">=";
    else if (op == "!>")
        op = "<=";
    // Errors name the operator as written, so a condition operand to != reports near '!='.
    Translated left = valueOperand(*expr.operands[0], scope, expr.text);
    Translated right = valueOperand(*expr.operands[1], scope, expr.text);

    std::string leftSql = left.sql;
    std::string rightSql = right.sql;
    const SqlType leftType = left.type.type;
    const SqlType rightType = right.type.type;
    // A NULL literal side gets no conversion; in SQLite a comparison with NULL yields NULL, so no
    // row passes a WHERE built on it.
    if (left.kind == ValueKind::Null || right.kind == ValueKind::Null) {
        // Compares to unknown: no row matches, as with ANSI_NULLS on.
    } else if (isTextType(leftType) && isTextType(rightType)) {
        leftSql = withCollation(leftSql);
    } else if (typePrecedence(leftType) >= typePrecedence(rightType)) {
        rightSql = convertedSql(right, leftType);
    } else {
        leftSql = convertedSql(left, rightType);
    }
    // A condition carries an empty TypeInfo; only its kind matters to callers.
    return combined("(" + leftSql + " " + op + " " + rightSql + ")", ValueKind::Condition, {}, left, right);
}

Translated concatenation(const Translated& left, const Translated& right)
{
    // The result is national if either side is, with lengths summed and capped. Example:
    // varchar(5) + nvarchar(10) gives nvarchar(15), while nvarchar(3000) + nvarchar(2000) gives
    // nvarchar(4000).
    const bool national = isNationalTextType(left.type.type) || isNationalTextType(right.type.type);
    const int limit = national ? kMaximumNVarCharLength : kMaximumVarCharLength;
    const TypeInfo type{national ? SqlType::NVarChar : SqlType::VarChar,
                        std::min(limit, left.type.length + right.type.length)};
    return combined("(" + left.sql + " || " + right.sql + ")", ValueKind::Value, type, left, right);
}

Translated arithmetic(const Expr& expr, const Scope& scope)
{
    const std::string& op = expr.text;
    Translated left = valueOperand(*expr.operands[0], scope, op);
    Translated right = valueOperand(*expr.operands[1], scope, op);

    // NULL + NULL is typed int but keeps the Null kind, so it can still take any type where it is
    // used.
    if (left.kind == ValueKind::Null && right.kind == ValueKind::Null)
        return combined("NULL", ValueKind::Null, {SqlType::Int, 0}, left, right);
    // With one NULL side, the result is a NULL of the other side's type with kind Value. No type
    // checks run, so NULL + 'a' is a varchar NULL.
    if (left.kind == ValueKind::Null || right.kind == ValueKind::Null) {
        const Translated& typed = left.kind == ValueKind::Null ? right : left;
        return combined("NULL", ValueKind::Value, typed.type, left, right);
    }

    const SqlType leftType = left.type.type;
    const SqlType rightType = right.type.type;
    // Two texts joined by + are a concatenation; this check comes before the datetime and text
    // checks below, which would otherwise reject them.
    if (op == "+" && isTextType(leftType) && isTextType(rightType))
        return concatenation(left, right);
    // Any datetime operand makes arithmetic fail with 402, naming both types and the operator's
    // word.
    if (leftType == SqlType::DateTime || rightType == SqlType::DateTime) {
        throw TsqlError(serverError(402, 16,
                                    "The data types " + std::string(typeName(leftType)) + " and " +
                                        std::string(typeName(rightType)) + " are incompatible in the " +
                                        std::string(operatorName(op)) + " operator."));
    }
    // Two texts with -, *, / or % report 8117 naming the left side's type.
    if (isTextType(leftType) && isTextType(rightType))
        operandTypeInvalid(leftType, operatorName(op));

    // Both sides are converted toward the higher-precedence type, so text meeting a number goes
    // through tsql_to_number. A bit result is refused.
    const SqlType type = typePrecedence(leftType) >= typePrecedence(rightType) ? leftType : rightType;
    if (type == SqlType::Bit)
        operandTypeInvalid(type, operatorName(op));
    std::string rightSql = convertedSql(right, type);
    // Only the divisor is wrapped, and only after its conversion.
    if (op == "/" || op == "%")
        rightSql = "tsql_nonzero(" + rightSql + ")";
    return combined("(" + convertedSql(left, type) + " " + op + " " + rightSql + ")", ValueKind::Value,
                    {type, 0}, left, right);
}

Translated unaryOperation(const Expr& expr, const Scope& scope)
{
    if (expr.text == "NOT") {
        // NOT requires a condition and remains one, so NOT a reports 4145 near 'a'.
        Translated operand = conditionOperand(*expr.operands.front(), scope);
        operand.sql = "(NOT " + operand.sql + ")";
        return operand;
    }
    Translated operand = valueOperand(*expr.operands.front(), scope, expr.text);
    // -NULL stays the NULL literal and keeps taking any type.
    if (operand.kind == ValueKind::Null)
        return operand;
    // Unary minus or plus on text, datetime or bit reports 8117 with the word "minus" or "plus".
    if (!isNumberType(operand.type.type) || operand.type.type == SqlType::Bit)
        operandTypeInvalid(operand.type.type, expr.text == "-" ? "minus" : "plus");
    operand.sql = "(" + expr.text + operand.sql + ")";
    return operand;
}

Translated translate(const Expr& expr, const Scope& scope)
{
    switch (expr.kind) {
        // The NULL literal keeps the default type and nullability; only its kind marks it.
        case Expr::Kind::Null: {
            Translated result;
            result.sql = "NULL";
            result.kind = ValueKind::Null;
            return result;
        }
        case Expr::Kind::Integer:
            return integerLiteral(expr.text);
        case Expr::Kind::Decimal: {
            Translated result;
            // Literals with a point or exponent are typed float and passed to SQLite as written.
            result.sql = expr.text;
            result.type = {SqlType::Float, 0};
            result.nullable = false;
            return result;
        }
        case Expr::Kind::String:
            return stringLiteral(expr);
        case Expr::Kind::Column:
            return column(expr, scope);
        case Expr::Kind::Call:
            return aggregate(expr, scope);
        case Expr::Kind::Unary:
            return unaryOperation(expr, scope);
        case Expr::Kind::IsNull: {
            // The result turns into a condition but keeps the operand's type and flags, so a bare
            // column inside IS NULL is still reported.
            Translated operand = valueOperand(*expr.operands.front(), scope, "IS");
            operand.sql = "(" + operand.sql + (expr.negated ? " IS NOT NULL)" : " IS NULL)");
            operand.kind = ValueKind::Condition;
            return operand;
        }
        case Expr::Kind::Binary:
            break;
    }
    // AND and OR need conditions on both sides; a plain value on either side reports 4145.
    if (expr.text == "AND" || expr.text == "OR") {
        Translated left = conditionOperand(*expr.operands[0], scope);
        Translated right = conditionOperand(*expr.operands[1], scope);
        return combined("(" + left.sql + " " + expr.text + " " + right.sql + ")", ValueKind::Condition, {},
                        left, right);
    }
    if (expr.text == "+" || expr.text == "-" || expr.text == "*" || expr.text == "/" || expr.text == "%")
        return arithmetic(expr, scope);
    // Any other binary operator is one of the comparison symbols, the only remaining binary form
    // the parser builds.
    return comparison(expr, scope);
}

}  // namespace

Translated translateExpression(const Expr& expr, const Scope& scope)
{
    return translate(expr, scope);
}

std::string assignmentSql(const Translated& value, const ColumnInfo& target)
{
    // The NULL literal is stored as NULL without conversion.
    if (value.kind == ValueKind::Null)
        return "NULL";
    const SqlType from = value.type.type;
    // Every value bound for a number column goes through tsql_to_number, even one that is already
    // a number; only datetime is refused, with 257.
    if (isNumberType(target.type)) {
        if (from == SqlType::DateTime)
            implicitConversionRefused(from, target.type);
        return "tsql_to_number(" + value.sql + ", '" + std::string(typeName(target.type)) + "', '" +
               std::string(messageTypeName(from)) + "')";
    }
    if (isTextType(target.type)) {
        // A text target passes its length and whether the type is padded, so a char(5) target
        // gives tsql_to_text(value, 5, 1).
        return "tsql_to_text(" + value.sql + ", " + std::to_string(target.length) + ", " +
               (isPaddedTextType(target.type) ? "1" : "0") + ")";
    }
    // Any other target goes through tsql_to_datetime, but a number value is refused first with
    // 257.
    if (isNumberType(from))
        implicitConversionRefused(from, target.type);
    return "tsql_to_datetime(" + value.sql + ")";
}

std::string conditionSql(const Expr& expr, const Scope& scope)
{
    return conditionOperand(expr, scope).sql;
}

std::string quoteName(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string quoteText(std::string_view text)
{
    std::string quoted = "'";
    // Embedded single quotes are doubled: O'Brien becomes 'O''Brien'.
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace standin
