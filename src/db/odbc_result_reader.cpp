#include "db/odbc_result_reader.h"

#include "db/db_error.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"

#include <algorithm>
#include <array>
#include <string>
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

// One value may hold at most this much text: more is no value the tool reads, and a
// runaway length must not exhaust the memory.
constexpr std::size_t kMaxValueBytes = std::size_t{1024} * 1024;

// A whole result may hold at most this much: the tool's largest result, the account list,
// is far below it, and rows times columns must not exhaust the memory either. Each value
// also counts its own bookkeeping, so that a flood of empty values is bounded too.
constexpr std::size_t kMaxResultBytes = std::size_t{16} * 1024 * 1024;

DbError valueError(const std::string& why)
{
    return DbError("服务器返回的值无法读取：" + why, "HY000", 0);
}

// Long values come in pieces: each call fills the buffer and says whether more follows.
// The length the driver reports is checked, never trusted to fit the buffer.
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
        if (indicator == SQL_NULL_DATA && text.empty())
            return std::nullopt;
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO;
        // SQL_NO_TOTAL says "more follows, length unknown" and fits only a truncated piece.
        if (indicator < 0 && !(indicator == SQL_NO_TOTAL && truncated))
            throw valueError("驱动程序报告了无效的长度 " + std::to_string(indicator) +
                             "。\nThe driver reported an invalid length " + std::to_string(indicator) + ".");
        const std::size_t reported =
            indicator == SQL_NO_TOTAL ? kPieceCharacters : std::size_t(indicator) / sizeof(SQLWCHAR);
        const std::size_t piece = std::min(reported, kPieceCharacters);
        if ((text.size() + piece) * sizeof(SQLWCHAR) > kMaxValueBytes)
            throw valueError("一个值超过 1 MiB。\nA value is longer than 1 MiB.");
        text.append(buffer.data(), piece);
        const bool moreFollows = truncated && (indicator == SQL_NO_TOTAL || reported > kPieceCharacters);
        if (!moreFollows)
            break;
    }
    return toUtf8(text);
}

// The rows of the current result, which has columns.
ResultSet readRows(SQLHSTMT statement, SQLSMALLINT columns)
{
    std::vector<std::string> names;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
        names.push_back(columnName(statement, column));

    std::vector<std::vector<DbValue>> rows;
    std::size_t resultBytes = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA)
            break;
        throwIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLFetch");
        std::vector<DbValue> row;
        row.reserve(std::size_t(columns));
        for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
            row.push_back(columnValue(statement, column));
            resultBytes += sizeof(DbValue) + (row.back() ? row.back()->size() : 0);
            if (resultBytes > kMaxResultBytes)
                throw DbError(
                    "服务器返回的结果超过 16 MiB，未保留任何内容。\n"
                    "The server's result is larger than 16 MiB; none of it was kept.",
                    "HY000", 0);
        }
        rows.push_back(std::move(row));
    }
    return ResultSet(std::move(names), std::move(rows));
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
    ResultSet result = readRows(statement, columns);
    discardRemainingResults(statement);
    return result;
}

std::vector<ResultSet> readEveryResult(SQLHSTMT statement)
{
    std::vector<ResultSet> results;
    do {
        const SQLSMALLINT columns = columnCount(statement);
        if (columns > 0)
            results.push_back(readRows(statement, columns));
    } while (nextResult(statement));
    return results;
}

void discardRemainingResults(SQLHSTMT statement)
{
    while (nextResult(statement)) {
    }
}

}  // namespace famenu::odbc
