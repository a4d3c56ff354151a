#include "db/result_set.h"

#include "db/db_error.h"
#include "text/ascii_case.h"

#include <algorithm>

namespace famenu {

ResultSet::ResultSet(std::vector<std::string> columnNames, std::vector<std::vector<DbValue>> rows)
    : columnNames_(std::move(columnNames)), rows_(std::move(rows))
{
}

const DbValue& ResultSet::value(std::size_t row, std::size_t column) const
{
    if (row >= rows_.size() || column >= rows_[row].size())
        throw DbError("结果中没有第 " + std::to_string(row + 1) + " 行第 " + std::to_string(column + 1) +
                          " 列。\nThe result has no row " + std::to_string(row + 1) + ", column " +
                          std::to_string(column + 1) + ".",
                      "07009", 0);
    return rows_[row][column];
}

const DbValue& ResultSet::value(std::size_t row, std::string_view columnName) const
{
    const auto found = std::find_if(columnNames_.begin(), columnNames_.end(), [&](const std::string& name) {
        return equalsIgnoringCase(name, columnName);
    });
    if (found == columnNames_.end())
        throw DbError("结果中没有列 " + std::string(columnName) + "。\nThe result has no column '" +
                          std::string(columnName) + "'.",
                      "42S22", 0);
    return value(row, std::size_t(found - columnNames_.begin()));
}

}  // namespace famenu
