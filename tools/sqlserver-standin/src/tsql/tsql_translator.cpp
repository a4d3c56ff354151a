/*
 * Turns parsed SELECT, INSERT, UPDATE, DELETE and CREATE TABLE statements into SQLite text, along
 * with the database to run it in and what to report back. Each operator() first resolves the
 * object through resolveName or resolveTable against the catalog. It then builds the SQL left to
 * right, handing expressions to translateExpression, conditionSql and assignmentSql, and quoting
 * every name with quoteName. INSERT ... SELECT reuses select() with the target columns, so the
 * item count is checked and each item is converted to its column. Any rule broken throws TsqlError
 * with a SQL Server error number, so no partial SQL is ever returned.
 */
#include "tsql/tsql_translator.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_expression_translator.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace standin {
namespace {

// Linear, ASCII case-insensitive search. The returned reference points into table.columns and
// lives only as long as that table. An unknown name throws invalid column name.
const ColumnInfo& findColumn(const TableInfo& table, const std::string& name)
{
    const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                    [&](const ColumnInfo& c) { return equalsIgnoringCase(c.name, name); });
    if (found == table.columns.end())
        throw TsqlError(invalidColumnName(name));
    return *found;
}

// Error 264, shared by INSERT column lists and UPDATE SET lists.
[[noreturn]] void columnRepeated(const std::string& name)
{
    throw TsqlError(
        serverError(264, 16,
                    "The column name '" + name +
                        "' is specified more than once in the SET clause or column list of an INSERT. "
                        "A column cannot be assigned more than one value in the same clause."));
}

// The listed columns of an INSERT, or every column in table order.
std::vector<ColumnInfo> insertColumns(const TableInfo& table, const std::vector<std::string>& names)
{
    // With no list, every column is used in declared order. Listed names are resolved one by one
    // and keep the order written.
    if (names.empty())
        return table.columns;
    std::vector<ColumnInfo> columns;
    for (const std::string& name : names) {
        const ColumnInfo& column = findColumn(table, name);
        // Compares the catalog spelling returned by findColumn, so "Id" and "ID" resolve to the
        // same column and count as a repeat.
        for (const ColumnInfo& earlier : columns)
            if (earlier.name == column.name)
                columnRepeated(name);
        columns.push_back(column);
    }
    return columns;
}

// Joins the quoted names with ", ", e.g. columns a and b give quoteName(a) + ", " + quoteName(b);
// an empty vector gives "".
std::string columnList(const std::vector<ColumnInfo>& columns)
{
    std::string list;
    for (const ColumnInfo& column : columns)
        list += (list.empty() ? "" : ", ") + quoteName(column.name);
    return list;
}

// True when any translated item carries an aggregate; decides below whether bare columns are
// errors at all.
bool anyAggregate(const std::vector<Translated>& items)
{
    return std::any_of(items.begin(), items.end(), [](const Translated& t) { return t.hasAggregate; });
}

// In a query with aggregates (and no GROUP BY, which the engine does not take) every
// column must sit inside an aggregate.
void checkNoBareColumn(const std::vector<Translated>& items, std::string_view clause)
{
    // Throws 8120 for the first item that is a bare column; the clause name only fills the
    // message.
    for (const Translated& item : items) {
        if (item.bareColumn) {
            throw TsqlError(
                serverError(8120, 16,
                            "Column '" + *item.bareColumn + "' is invalid in the " + std::string(clause) +
                                " because it is not contained in either an aggregate function or the "
                                "GROUP BY clause."));
        }
    }
}

// Translates an expression where a value is required. A condition such as a comparison or IS NULL
// is rejected as incorrect syntax near "IS" for IS NULL, and near the expression's own text
// otherwise.
Translated valueItem(const Expr& expr, const Scope& scope)
{
    Translated item = translateExpression(expr, scope);
    if (item.kind == ValueKind::Condition)
        throw TsqlError(incorrectSyntax(expr.kind == Expr::Kind::IsNull ? "IS" : expr.text));
    return item;
}

// ORDER BY 2: the second item of the select list.
std::optional<std::size_t> orderPosition(const Expr& expr, std::size_t itemCount)
{
    // Only an integer literal is a position; anything else returns nullopt so the caller tries
    // aliases and expressions. Parse failure, 0 or a number past the list gives 108: with 3 items,
    // ORDER BY 4 fails and ORDER BY 2 yields 2.
    if (expr.kind != Expr::Kind::Integer)
        return std::nullopt;
    std::size_t position = 0;
    const auto [end, error] =
        std::from_chars(expr.text.data(), expr.text.data() + expr.text.size(), position);
    if (error != std::errc{} || position < 1 || position > itemCount) {
        throw TsqlError(serverError(108, 15,
                                    "The ORDER BY position number " + expr.text +
                                        " is out of range of the number of items in the select list."));
    }
    return position;
}

}  // namespace

// The catalog is held by reference and must outlive the translator.
Translator::Translator(const Catalog& catalog, std::string currentDatabase)
    : catalog_(catalog), currentDatabase_(std::move(currentDatabase))
{
}

// Parts are read from the right: the last is the table, the one before it the schema, and the
// first is the database only when there are exactly three. A schema other than dbo (any case) is
// 2760 when creating, else 208. "Shop.dbo.Orders" looks up database Shop; an empty first part, as
// in "Shop..Orders" without Shop, falls back to the current database.
Translator::QualifiedName Translator::resolveName(const ObjectName& name, bool creating) const
{
    const auto& parts = name.parts;
    const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
    if (!schema.empty() && !equalsIgnoringCase(schema, "dbo")) {
        if (creating) {
            throw TsqlError(
                serverError(2760, 16,
                            "The specified schema name \"" + schema +
                                "\" either does not exist or you do not have permission to use it."));
        }
        throw TsqlError(invalidObjectName(name.text()));
    }
    const std::string database = parts.size() == 3 && !parts[0].empty() ? parts[0] : currentDatabase_;
    const auto found = catalog_.findDatabase(database);
    if (!found)
        throw TsqlError(unknownDatabase(database));
    return {*found, name.last()};
}

// A missing table reports the name as the client wrote it, not as resolved.
TableInfo Translator::resolveTable(const ObjectName& name) const
{
    const QualifiedName qualified = resolveName(name, false);
    auto table = catalog_.findTable(qualified.database, qualified.table);
    if (!table)
        throw TsqlError(invalidObjectName(name.text()));
    return std::move(*table);
}

SqliteStatement Translator::operator()(const SelectStatement& select) const
{
    // A plain SELECT has no targets, so items keep their own types and text items get the
    // collation.
    return this->select(select, nullptr);
}

SqliteStatement Translator::select(const SelectStatement& select,
                                   const std::vector<ColumnInfo>* targets) const
{
    // Both tables are resolved before any SQL is built. A join into another database is 40515,
    // because one SQLite statement runs in one database.
    std::optional<TableInfo> table;
    if (select.from)
        table = resolveTable(select.from->name);
    std::optional<TableInfo> joined;
    if (select.join) {
        joined = resolveTable(select.join->table.name);
        if (joined->database != table->database) {
            throw TsqlError(serverError(40515, 15,
                                        "Reference to database and/or server name in '" +
                                            select.join->table.name.text() +
                                            "' is not supported in this version of SQL Server."));
        }
    }
    // The scope points at the local table copies, so it is valid only inside this call.
    Scope scope;
    scope.table = table ? &*table : nullptr;
    scope.alias = select.from ? select.from->alias : std::nullopt;
    if (joined) {
        scope.joined = &*joined;
        scope.joinedAlias = select.join->table.alias;
    }

    // The select list, with * spelled out as the table's columns.
    std::vector<Translated> items;
    std::vector<ColumnInfo> columns;
    std::vector<std::optional<std::string>> aliases;
    // Only the select list, and ORDER BY expressions translated with it, may hold aggregates; the
    // ON and WHERE scopes are copies of scope without the flag.
    Scope listScope = scope;
    listScope.aggregatesAllowed = true;
    for (const SelectItem& item : select.items) {
        // A * expands to every column of the FROM table, then of the joined table. Each becomes a
        // two-part column reference through the alias or table name, so it is resolved and typed
        // like a written column. Its alias entry stays empty, so no AS is written.
        if (!item.expr) {
            if (!table)
                throw TsqlError(serverError(263, 16, "Must specify table to select from."));
            const auto spellOut = [&](const TableInfo& source, const std::optional<std::string>& alias) {
                for (const ColumnInfo& column : source.columns) {
                    Expr reference;
                    reference.kind = Expr::Kind::Column;
                    reference.name.parts = {alias.value_or(source.name), column.name};
                    items.push_back(translateExpression(reference, listScope));
                    columns.push_back(column);
                    aliases.emplace_back();
                }
            };
            spellOut(*table, scope.alias);
            if (joined)
                spellOut(*joined, scope.joinedAlias);
            continue;
        }
        Translated translated = valueItem(*item.expr, listScope);
        // The result column is named by the alias, else by the last part of a column reference,
        // else left unnamed.
        ColumnInfo column;
        if (item.alias)
            column.name = *item.alias;
        else if (item.expr->kind == Expr::Kind::Column)
            column.name = item.expr->name.last();
        // A bare NULL has no type of its own, so it is reported as int with ColumnInfo's other
        // defaults.
        if (translated.kind == ValueKind::Null) {
            column.type = SqlType::Int;
        } else {
            column.type = translated.type.type;
            column.length = translated.type.length;
            column.nullable = translated.nullable;
        }
        items.push_back(std::move(translated));
        columns.push_back(std::move(column));
        aliases.push_back(item.alias);
    }

    // Counted after * is expanded, so SELECT * counts every table column: 120 when there are fewer
    // items than targets, 121 when there are more.
    if (targets != nullptr && items.size() != targets->size()) {
        const bool fewer = items.size() < targets->size();
        throw TsqlError(serverError(
            fewer ? 120 : 121, 15,
            std::string("The select list for the INSERT statement contains ") + (fewer ? "fewer" : "more") +
                " items than the insert list. The number of SELECT values must match the "
                "number of INSERT columns."));
    }

    std::string sql = select.distinct ? "SELECT DISTINCT " : "SELECT ";
    // With targets, each item is wrapped by assignmentSql for the target in the same position.
    // Otherwise text values get kTextCollation, the same collation CREATE TABLE gives text
    // columns.
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string itemSql = items[i].sql;
        if (targets != nullptr)
            itemSql = assignmentSql(items[i], (*targets)[i]);
        else if (items[i].kind == ValueKind::Value && isTextType(items[i].type.type))
            itemSql += " COLLATE " + std::string(kTextCollation);
        sql += (i == 0 ? "" : ", ") + itemSql;
        if (aliases[i])
            sql += " AS " + quoteName(*aliases[i]);
    }
    // The FROM alias is written only in the join branch below.
    if (table)
        sql += " FROM " + quoteName(table->name);
    if (joined) {
        // Columns are qualified by alias or name once two tables are in play.
        if (scope.alias)
            sql += " AS " + quoteName(*scope.alias);
        sql += " INNER JOIN " + quoteName(joined->name);
        if (scope.joinedAlias)
            sql += " AS " + quoteName(*scope.joinedAlias);
        Scope onScope = scope;
        onScope.clause = "ON";
        sql += " ON " + conditionSql(*select.join->on, onScope);
    }
    if (select.where) {
        Scope whereScope = scope;
        whereScope.clause = "WHERE";
        sql += " WHERE " + conditionSql(*select.where, whereScope);
    }

    std::vector<Translated> orderItems;
    std::string orderSql;
    // Each ORDER BY item is tried first as a position, then as a one-part name matching a
    // select-list alias (any case), then as an expression. For SELECT Price AS p, ORDER BY p gives
    // quoteName("p") and ORDER BY 1 gives "1". Only expressions join orderItems for the aggregate
    // check.
    for (const OrderItem& order : select.orderBy) {
        const Expr& expr = *order.expr;
        std::string itemSql;
        if (const auto position = orderPosition(expr, items.size())) {
            itemSql = std::to_string(*position);
        } else {
            const auto alias = std::find_if(aliases.begin(), aliases.end(), [&](const auto& a) {
                return a && expr.kind == Expr::Kind::Column && expr.name.parts.size() == 1 &&
                       equalsIgnoringCase(*a, expr.name.last());
            });
            if (alias != aliases.end()) {
                itemSql = quoteName(**alias);
            } else {
                Translated translated = valueItem(expr, listScope);
                // Under DISTINCT the expression must match a select item by generated SQL text.
                // Item text is compared before any collation is added. A miss is 145.
                const bool inList = std::any_of(items.begin(), items.end(), [&](const Translated& item) {
                    return item.sql == translated.sql;
                });
                if (select.distinct && !inList) {
                    throw TsqlError(serverError(145, 15,
                                                "ORDER BY items must appear in the select list if SELECT "
                                                "DISTINCT is specified."));
                }
                itemSql = translated.sql;
                if (translated.kind == ValueKind::Value && isTextType(translated.type.type))
                    itemSql += " COLLATE " + std::string(kTextCollation);
                orderItems.push_back(std::move(translated));
            }
        }
        orderSql += (orderSql.empty() ? " ORDER BY " : ", ") + itemSql + (order.descending ? " DESC" : "");
    }
    // The check runs only when an aggregate appears somewhere. SELECT COUNT(*), Name throws 8120
    // for Name, while SELECT Name alone passes.
    if (anyAggregate(items) || anyAggregate(orderItems)) {
        checkNoBareColumn(items, "select list");
        checkNoBareColumn(orderItems, "ORDER BY clause");
    }
    // ORDER BY follows WHERE, and TOP n becomes a trailing LIMIT n.
    sql += orderSql;
    if (select.top)
        sql += " LIMIT " + std::to_string(*select.top);

    SqliteStatement statement;
    // With no FROM the statement runs in the current database. Setting columns marks it as
    // returning rows.
    statement.database = table ? table->database : currentDatabase_;
    statement.sql = std::move(sql);
    statement.columns = std::move(columns);
    return statement;
}

SqliteStatement Translator::operator()(const InsertStatement& insert) const
{
    // The targets are resolved and checked first. The column list is always written out, even when
    // the INSERT named no columns.
    const TableInfo table = resolveTable(insert.table);
    const std::vector<ColumnInfo> targets = insertColumns(table, insert.columns);

    SqliteStatement statement;
    statement.database = table.database;
    statement.countsChanges = true;
    statement.verb = "INSERT";
    statement.sql = "INSERT INTO " + quoteName(table.name) + " (" + columnList(targets) + ") ";

    if (insert.select) {
        // The source select's database is its FROM table's, or the current one without FROM. It
        // must match the insert table, else 40515 names the insert table.
        SqliteStatement source = select(*insert.select, &targets);
        if (source.database != table.database) {
            throw TsqlError(serverError(40515, 15,
                                        "Reference to database and/or server name in '" +
                                            insert.table.text() +
                                            "' is not supported in this version of SQL Server."));
        }
        statement.sql += source.sql;
        return statement;
    }

    Scope scope;
    scope.clause = "VALUES";
    statement.sql += "VALUES ";
    for (std::size_t row = 0; row < insert.rows.size(); ++row) {
        const auto& values = insert.rows[row];
        // Each row is checked on its own. Without a column list any mismatch is 213. With one,
        // more columns than values is 109 and fewer is 110: INSERT t (a, b) VALUES (1) gives 109.
        if (values.size() != targets.size()) {
            if (insert.columns.empty())
                throw TsqlError(serverError(
                    213, 16, "Column name or number of supplied values does not match table definition."));
            const bool moreColumns = targets.size() > values.size();
            throw TsqlError(
                serverError(moreColumns ? 109 : 110, 15,
                            std::string("There are ") + (moreColumns ? "more" : "fewer") +
                                " columns in the INSERT statement than values specified in the VALUES "
                                "clause. The number of values in the VALUES clause must match the "
                                "number of columns specified in the INSERT statement."));
        }
        // All rows go into one multi-row VALUES, each value converted to its target column by
        // assignmentSql.
        statement.sql += row == 0 ? "(" : ", (";
        for (std::size_t i = 0; i < values.size(); ++i)
            statement.sql += (i == 0 ? "" : ", ") + assignmentSql(valueItem(*values[i], scope), targets[i]);
        statement.sql += ")";
    }
    return statement;
}

SqliteStatement Translator::operator()(const UpdateStatement& update) const
{
    const TableInfo table = resolveTable(update.table.name);
    Scope scope;
    // Points at the local copy of the table; the SET and WHERE scopes copy it and change only the
    // clause name.
    scope.table = &table;

    SqliteStatement statement;
    statement.database = table.database;
    statement.countsChanges = true;
    statement.verb = "UPDATE";
    statement.sql = "UPDATE " + quoteName(table.name) + " SET ";

    Scope setScope = scope;
    setScope.clause = "SET";
    // Holds catalog spellings, so SET a = 1, A = 2 throws 264 for the second.
    std::vector<std::string> assigned;
    for (const Assignment& assignment : update.assignments) {
        const ColumnInfo& column = findColumn(table, assignment.column);
        if (std::find(assigned.begin(), assigned.end(), column.name) != assigned.end())
            columnRepeated(assignment.column);
        assigned.push_back(column.name);
        // The separator depends on assigned.size(), so only the first assignment has none before
        // it.
        statement.sql += (assigned.size() == 1 ? "" : ", ") + quoteName(column.name) + " = " +
                         assignmentSql(valueItem(*assignment.value, setScope), column);
    }
    if (update.where) {
        Scope whereScope = scope;
        whereScope.clause = "WHERE";
        statement.sql += " WHERE " + conditionSql(*update.where, whereScope);
    }
    return statement;
}

SqliteStatement Translator::operator()(const DeleteStatement& remove) const
{
    // Without WHERE every row is deleted; countsChanges makes the rows affected reported.
    const TableInfo table = resolveTable(remove.table.name);
    SqliteStatement statement;
    statement.database = table.database;
    statement.countsChanges = true;
    statement.verb = "DELETE";
    statement.sql = "DELETE FROM " + quoteName(table.name);
    if (remove.where) {
        Scope scope;
        scope.table = &table;
        scope.clause = "WHERE";
        statement.sql += " WHERE " + conditionSql(*remove.where, scope);
    }
    return statement;
}

SqliteStatement Translator::operator()(const CreateTableStatement& create) const
{
    // Passing creating=true turns a bad schema into 2760. An existing table of that name is 2714.
    const QualifiedName name = resolveName(create.table, true);
    if (catalog_.findTable(name.database, name.table)) {
        throw TsqlError(
            serverError(2714, 16, "There is already an object named '" + name.table + "' in the database."));
    }
    std::string definitions;
    // Each name is compared, in any case, with every earlier one (2705 on a match). Each column is
    // written as quoted name, declared type such as NVARCHAR(60), explicit NULL or NOT NULL, and
    // kTextCollation for text types.
    for (std::size_t i = 0; i < create.columns.size(); ++i) {
        const ColumnDefinition& column = create.columns[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(create.columns[j].name, column.name)) {
                throw TsqlError(serverError(2705, 16,
                                            "Column names in each table must be unique. Column name '" +
                                                column.name + "' in table '" + name.table +
                                                "' is specified more than once."));
            }
        }
        definitions += (i == 0 ? "" : ", ") + quoteName(column.name) + " " + declaredType(column.type) +
                       (column.nullable ? " NULL" : " NOT NULL");
        if (isTextType(column.type.type))
            definitions += " COLLATE " + std::string(kTextCollation);
    }
    SqliteStatement statement;
    statement.database = name.database;
    statement.sql = "CREATE TABLE " + quoteName(name.table) + " (" + definitions + ")";
    return statement;
}

}  // namespace standin
