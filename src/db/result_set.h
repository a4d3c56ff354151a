#pragma once
// A whole query result, fetched at once: the exact row count and every value as text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

using DbValue = std::optional<std::string>;  // nullopt: NULL; otherwise UTF-8 text

class ResultSet {
public:
    ResultSet() = default;
    ResultSet(std::vector<std::string> columnNames, std::vector<std::vector<DbValue>> rows);

    std::size_t rowCount() const { return rows_.size(); }
    std::size_t columnCount() const { return columnNames_.size(); }
    const std::vector<std::string>& columnNames() const { return columnNames_; }

    const DbValue& value(std::size_t row, std::size_t column) const;
    // Column names are compared without regard to case; an unknown name throws DbError.
    const DbValue& value(std::size_t row, std::string_view columnName) const;

private:
    std::vector<std::string> columnNames_;
    std::vector<std::vector<DbValue>> rows_;
};

}  // namespace famenu
