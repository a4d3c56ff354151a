#include "db/odbc_result_reader.h"

#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"

#include <array>
#include <vector>

namespace famenu::odbc {
namespace {

// Returns false when the batch has no further result.
bool nextResult(SQLHSTMT statement)
{
    const SQLRETURN rc = SQLMoreResults(statement);
    if (rc == SQL_NO_DATA)
        return false;
    throwIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLMoreResults");
    return true;
}

SQLSMALLINT columnCount(SQLHSTMT statement)
{
    SQLSMALLINT count = 0;
    throwIfFailed(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    return count;
}

std::string columnName(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT dataType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const auto describe = [&] {
        return SQLDescribeColW(statement, column, name.data(), SQLSMALLINT(name.size()), &nameLength,
                               &dataType, &size, &digits, &nullable);
    };
    SQLRETURN rc = describe();
    if (rc == SQL_SUCCESS_WITH_INFO && nameLength >= SQLSMALLINT(name.size())) {
        name.resize(std::size_t(nameLength) + 1);
        rc = describe();
    }
    throwIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLDescribeColW");
    const std::size_t length = std::min(std::size_t(std::max<SQLSMALLINT>(nameLength, 0)), name.size() - 1);
    return toUtf8(name.data(), length);
}

// Long values come in pieces: each call fills the buffer and says whether more follows.
DbValue columnValue(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::array<SQLWCHAR, 2048> buffer{};
    constexpr std::size_t kPieceCharacters = buffer.size() - 1;  // room for the terminator
    WideString text;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer.data(),
                                        SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        if (rc == SQL_NO_DATA)
            break;
        throwIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        const bool truncated =
            rc == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || std::size_t(indicator) / sizeof(SQLWCHAR) > kPieceCharacters);
        if (truncated) {
            text.append(buffer.data(), kPieceCharacters);
            continue;
        }
        text.append(buffer.data(), std::size_t(indicator) / sizeof(SQLWCHAR));
        break;
    }
    return toUtf8(text);
}

}  // namespace

ResultSet readWholeResult(SQLHSTMT statement)
{
    SQLSMALLINT columns = columnCount(statement);
    while (columns == 0) {
        if (!nextResult(statement))
            return ResultSet{};
        columns = columnCount(statement);
    }

    std::vector<std::string> names;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
        names.push_back(columnName(statement, column));

    std::vector<std::vector<DbValue>> rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA)
            break;
        throwIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLFetch");
        std::vector<DbValue> row;
        row.reserve(std::size_t(columns));
        for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
            row.push_back(columnValue(statement, column));
        rows.push_back(std::move(row));
    }
    discardRemainingResults(statement);
    return ResultSet(std::move(names), std::move(rows));
}

void discardRemainingResults(SQLHSTMT statement)
{
    while (nextResult(statement)) {
    }
}

}  // namespace famenu::odbc
