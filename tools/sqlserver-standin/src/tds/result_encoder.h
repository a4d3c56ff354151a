#pragma once
// One result set as COLMETADATA and ROW tokens. SQLite does not hold values to their
// declared types, so every value is converted to its column's type here, and the
// declared lengths grow to fit what the rows really hold.
#include "engine/engine.h"
#include "tds/tds_tokens.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// Largest value a non-max VARCHAR/NVARCHAR column may declare; beyond it, max types.
constexpr std::size_t maximumInlineTextBytes = 8000;

void writeResultSet(TokenWriter& out, const std::vector<ColumnInfo>& columns,
                    const std::vector<std::vector<SqlValue>>& rows);

// `YYYY-MM-DD[ |T]hh:mm[:ss[.fff]]` as the datetime wire value: days since 1900-01-01
// and 1/300 seconds since midnight.
std::optional<std::pair<std::int32_t, std::uint32_t>> parseDateTime(std::string_view text);

}  // namespace standin
