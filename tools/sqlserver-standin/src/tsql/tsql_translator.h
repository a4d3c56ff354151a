#pragma once
// The statements that touch tables, as SQLite statements for the one database they
// run in. Names are resolved against the catalog here, so the SQLite text always
// names tables and columns as they were created.
#include "tsql/tsql_ast.h"
#include "tsql/tsql_catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

struct SqliteStatement {
    std::string database;  // where it runs, as created
    std::string sql;
    std::optional<std::vector<ColumnInfo>> columns;  // set for statements that return rows
    bool countsChanges = false;                      // INSERT, UPDATE, DELETE report rows affected
    std::string verb;                                // "INSERT", "UPDATE": for NULL-into-column messages
};

class Translator {
public:
    Translator(const Catalog& catalog, std::string currentDatabase);

    // Each throws TsqlError (207, 208, 911, type clashes, ...).
    SqliteStatement operator()(const SelectStatement& select) const;
    SqliteStatement operator()(const InsertStatement& insert) const;
    SqliteStatement operator()(const UpdateStatement& update) const;
    SqliteStatement operator()(const DeleteStatement& remove) const;
    SqliteStatement operator()(const CreateTableStatement& create) const;

private:
    struct QualifiedName {
        std::string database;
        std::string table;
    };

    QualifiedName resolveName(const ObjectName& name, bool creating) const;
    TableInfo resolveTable(const ObjectName& name) const;
    // targets: the columns of INSERT ... SELECT, whose types the select list converts to.
    SqliteStatement select(const SelectStatement& select, const std::vector<ColumnInfo>* targets) const;

    const Catalog& catalog_;
    std::string currentDatabase_;
};

}  // namespace standin
