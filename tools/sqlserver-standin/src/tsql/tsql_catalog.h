#pragma once
// What the translator needs to know about the databases: which exist, and the
// SQL Server columns of their tables.
#include "engine/engine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct TableInfo {
    std::string database;  // names as created
    std::string name;
    std::vector<ColumnInfo> columns;
};

class Catalog {
public:
    virtual ~Catalog() = default;
    // The database's name as created; names match in any letter case.
    virtual std::optional<std::string> findDatabase(std::string_view name) const = 0;
    virtual std::optional<TableInfo> findTable(const std::string& database, std::string_view table) const = 0;
};

}  // namespace standin
