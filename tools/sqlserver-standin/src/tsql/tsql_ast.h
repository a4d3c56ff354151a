#pragma once
// The statements the engine understands, as the parser reads them. Names keep the
// letter case they were written in; resolving them is the translator's work.
#include "tsql/tsql_types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

// db.schema.table with omitted parts empty: "QMSYSTEM..UA_ACCOUNT" is {"QMSYSTEM", "", "UA_ACCOUNT"}.
struct ObjectName {
    std::vector<std::string> parts;

    const std::string& last() const { return parts.back(); }
    // As SQL Server quotes it in messages: the parts without brackets, joined by dots.
    std::string text() const
    {
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i)
            joined += (i == 0 ? "" : ".") + parts[i];
        return joined;
    }
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum class Kind {
        Null,
        Integer,  // text holds the digits
        Decimal,  // text holds the literal
        String,   // text holds the value; national for N'...'
        Column,   // name.last() is the column, earlier parts qualify it
        Call,     // text holds the function name; star for COUNT(*)
        Unary,    // text holds the operator: "-", "+", "NOT"
        Binary,   // text holds the operator: "+", "=", "AND", ...
        IsNull,   // negated for IS NOT NULL
    };

    Kind kind = Kind::Null;
    std::string text;
    bool national = false;
    bool star = false;
    bool negated = false;
    ObjectName name;
    std::vector<ExprPtr> operands;
};

struct SelectItem {
    ExprPtr expr;  // null for *
    std::optional<std::string> alias;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct TableRef {
    ObjectName name;
    std::optional<std::string> alias;
};

// [INNER] JOIN table ON condition: one join, both tables in the same database.
struct JoinClause {
    TableRef table;
    ExprPtr on;
};

struct SelectStatement {
    bool distinct = false;
    std::optional<std::int64_t> top;  // TOP n
    std::vector<SelectItem> items;
    std::optional<TableRef> from;
    std::optional<JoinClause> join;
    ExprPtr where;
    std::vector<OrderItem> orderBy;
};

struct InsertStatement {
    ObjectName table;
    std::vector<std::string> columns;  // empty: every column in table order
    std::vector<std::vector<ExprPtr>> rows;
    std::unique_ptr<SelectStatement> select;  // INSERT ... SELECT instead of rows
};

struct Assignment {
    std::string column;
    ExprPtr value;
};

struct UpdateStatement {
    TableRef table;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStatement {
    TableRef table;
    ExprPtr where;
};

struct ColumnDefinition {
    std::string name;
    TypeInfo type;
    bool nullable = true;
};

struct CreateTableStatement {
    ObjectName table;
    std::vector<ColumnDefinition> columns;
};

struct CreateDatabaseStatement {
    std::string name;
};

struct DropDatabaseStatement {
    std::string name;
};

struct UseStatement {
    std::string name;
};

// SET options that change nothing the engine does (isolation level, ANSI settings).
struct SetOptionStatement {};

struct Statement;

// IF DB_ID('X') IS [NOT] NULL <statement>: the guard set-up scripts put around DROP DATABASE.
struct IfDatabaseStatement {
    std::string database;
    bool runWhenExists = true;
    std::unique_ptr<Statement> then;
};

struct Statement {
    std::variant<SelectStatement, InsertStatement, UpdateStatement, DeleteStatement, CreateTableStatement,
                 CreateDatabaseStatement, DropDatabaseStatement, UseStatement, SetOptionStatement,
                 IfDatabaseStatement>
        node;
};

}  // namespace standin
