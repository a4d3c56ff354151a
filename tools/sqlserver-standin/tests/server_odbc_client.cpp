/*
 * Drives the FreeTDS ODBC driver for the server tests and turns each call's return code and
 * diagnostics into an Outcome. The constructor allocates an environment and a connection handle
 * and connects at once. execute and executeCancellingAfter share run, which allocates a fresh
 * statement handle per call, executes one text and walks every result with SQLMoreResults, keeping
 * rows as UTF-8 strings and a row count for each result without columns. Text crosses the API as
 * UTF-16 through the wide functions, with toUtf16 and toUtf8 converting through the little-endian
 * byte helpers of the encoding module. Diagnostics are gathered after each call that can add them,
 * so an Outcome keeps the messages of a whole reply in arrival order.
 */
#include "server_odbc_client.h"

#include "tds/text_encoding.h"
#include "wire/byte_buffer.h"

#include <algorithm>
#include <sqlucode.h>

namespace standin::test {
namespace {

// Reinterprets UTF-16 text as the driver's SQLWCHAR units; the pointer is valid only while text
// lives.
const SQLWCHAR* wide(const std::u16string& text)
{
    return reinterpret_cast<const SQLWCHAR*>(text.c_str());
}

void collectDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, std::vector<Diagnostic>& into)
{
    // Diagnostic records are numbered from 1; the loop ends at the first number SQLGetDiagRecW
    // cannot return, normally with SQL_NO_DATA after the last record.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        // Longer messages are cut at 2048 units; the length argument counts characters for this
        // wide call, and the zeroed buffers keep both strings terminated.
        SQLWCHAR text[2048] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, record, state, &native, text, 2048, &length)))
            return;
        into.push_back({toUtf8(reinterpret_cast<const char16_t*>(state)), native,
                        toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)))});
    }
}

// Reads one column of the current row, in pieces when it is long.
Cell readCell(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::u16string value;
    for (;;) {
        SQLWCHAR buffer[1024];
        SQLLEN indicator = 0;
        // The buffer length is in bytes, so each call writes at most 1023 characters plus a
        // terminator.
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA means every piece was already returned.
        if (rc == SQL_NO_DATA)
            break;
        // A failure becomes visible text in the cell rather than ending the row.
        if (!SQL_SUCCEEDED(rc))
            return "<SQLGetData failed>";
        // NULL is reported on the first call and becomes nullopt, kept apart from an empty string.
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        // indicator holds the bytes still left, or SQL_NO_TOTAL when unknown; if the rest does not
        // fit, the buffer holds 2046 data bytes and a 2-byte terminator. Example: a 3000-byte
        // value gives 2046 bytes with SQL_SUCCESS_WITH_INFO, then 954 bytes with SQL_SUCCESS, 3000
        // in all.
        const std::size_t bytes = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)
                                      ? sizeof buffer - sizeof(SQLWCHAR)
                                      : static_cast<std::size_t>(indicator);
        value.append(reinterpret_cast<const char16_t*>(buffer), bytes / sizeof(SQLWCHAR));
        // SQL_SUCCESS_WITH_INFO means the piece was cut and another call returns the next;
        // SQL_SUCCESS marks the last piece.
        if (rc == SQL_SUCCESS)
            break;
    }
    return toUtf8(value);
}

// Frees the statement on every return path of run, the early ones after an error included.
class StatementHandle {
public:
    explicit StatementHandle(SQLHDBC connection) { SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_); }
    ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return handle_; }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

}  // namespace

bool Outcome::hasNative(SQLINTEGER native) const
{
    // A linear search over every diagnostic gathered, so a number anywhere in the reply counts.
    for (const auto& d : diagnostics)
        if (d.native == native)
            return true;
    return false;
}

std::string Outcome::describe() const
{
    // Example: rc -1 with one record gives "rc=-1", a newline, then "  42S02 native 208: "
    // followed by the message text.
    std::string text = "rc=" + std::to_string(rc);
    for (const auto& d : diagnostics)
        text += "\n  " + d.state + " native " + std::to_string(d.native) + ": " + d.text;
    return text;
}

std::u16string toUtf16(std::string_view utf8)
{
    const Bytes bytes = utf8ToUtf16le(utf8);
    std::u16string out;
    // Bytes come in pairs, low byte first; a trailing odd byte is dropped because the loop needs
    // both bytes of a pair.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return out;
}

std::string toUtf8(std::u16string_view utf16)
{
    Bytes bytes;
    for (const char16_t unit : utf16) {
        // Low byte first, the order utf16leToUtf8 reads.
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return utf16leToUtf8(bytes);
}

std::string connectionString(std::uint16_t port, std::string_view password, std::string_view database)
{
    // The password sits in braces so a ';' inside it stays part of the value instead of ending the
    // attribute.
    return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port) + ";UID=SA;PWD={" +
           std::string(password) + "};DATABASE=" + std::string(database) +
           ";TDS_Version=7.4;ClientCharset=UTF-8";
}

OdbcConnection::OdbcConnection(const std::string& connectionString)
{
    // Environment first, then the ODBC 3 version, which must be set before a connection handle can
    // be allocated from it.
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    // The login time-out must be set before connecting to apply to the connect itself; the value
    // travels in the pointer argument.
    SQLSetConnectAttr(connection_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    const std::u16string text = toUtf16(connectionString);
    // out receives the completed connection string, which nothing reads.
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    connectOutcome_.rc = SQLDriverConnectW(connection_, nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS,
                                           out, 1024, &outLength, SQL_DRIVER_NOPROMPT);
    // Diagnostics are read even after success, so warnings and informational messages of the login
    // are kept too.
    collectDiagnostics(SQL_HANDLE_DBC, connection_, connectOutcome_.diagnostics);
    // SQL_SUCCESS_WITH_INFO counts as connected.
    connected_ = SQL_SUCCEEDED(connectOutcome_.rc);
}

OdbcConnection::~OdbcConnection()
{
    // A connection handle must be disconnected before it is freed, and freed before the
    // environment that owns it.
    disconnect();
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void OdbcConnection::disconnect()
{
    // connected_ guards the call, so calling disconnect twice, or after a failed connect, does
    // nothing.
    if (connected_)
        SQLDisconnect(connection_);
    connected_ = false;
}

Outcome OdbcConnection::execute(std::string_view sql, SQLULEN queryTimeoutSeconds)
{
    return run(sql, queryTimeoutSeconds, std::nullopt);
}

Outcome OdbcConnection::executeCancellingAfter(std::string_view sql, std::string_view message)
{
    // Runs without a time-out, watching the diagnostics for the given message.
    return run(sql, 0, message);
}

Outcome OdbcConnection::run(std::string_view sql, SQLULEN queryTimeoutSeconds,
                            std::optional<std::string_view> cancelAfter)
{
    StatementHandle statement(connection_);
    // Zero means no time-out; the attribute belongs to this statement, so each call sets its own.
    SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeoutSeconds),
                   0);
    const std::u16string text = toUtf16(sql);
    Outcome outcome;
    outcome.rc = SQLExecDirectW(statement.get(), const_cast<SQLWCHAR*>(wide(text)), SQL_NTS);
    collectDiagnostics(SQL_HANDLE_STMT, statement.get(), outcome.diagnostics);
    // Anything other than SQL_SUCCESS or SQL_SUCCESS_WITH_INFO, SQL_NO_DATA included, returns with
    // no results read.
    if (!SQL_SUCCEEDED(outcome.rc))
        return outcome;
    // Each turn handles one result of the reply, then moves on with SQLMoreResults.
    for (;;) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.get(), &columns);
        if (columns > 0) {
            ResultSet& result = outcome.resultSets.emplace_back();
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                SQLSMALLINT type = 0;
                // Only the SQL data type is asked for; name, size and nullability are left out.
                SQLDescribeColW(statement.get(), c, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
                result.types.push_back(type);
            }
            SQLRETURN fetched;
            while (SQL_SUCCEEDED(fetched = SQLFetch(statement.get()))) {
                auto& row = result.rows.emplace_back();
                // Columns are read in ascending order, each to its end, as SQLGetData requires by
                // default.
                for (SQLUSMALLINT c = 1; c <= columns; ++c)
                    row.push_back(readCell(statement.get(), c));
            }
            // A fetch error ends the run with that code, keeping the rows read so far.
            if (fetched != SQL_NO_DATA) {
                outcome.rc = fetched;
                collectDiagnostics(SQL_HANDLE_STMT, statement.get(), outcome.diagnostics);
                return outcome;
            }
        } else {
            // -1 stays when the driver has no count for this result.
            SQLLEN count = -1;
            SQLRowCount(statement.get(), &count);
            outcome.rowCounts.push_back(count);
        }
        // Looks through every diagnostic gathered so far, those of the execute call included, for
        // a text ending with the message; resetting the optional afterwards means SQLCancel is
        // called at most once.
        const bool seen =
            cancelAfter && std::any_of(outcome.diagnostics.begin(), outcome.diagnostics.end(),
                                       [&](const Diagnostic& d) { return d.text.ends_with(*cancelAfter); });
        if (seen) {
            outcome.rc = SQLCancel(statement.get());
            collectDiagnostics(SQL_HANDLE_STMT, statement.get(), outcome.diagnostics);
            cancelAfter.reset();
        }
        // The messages of the next result arrive with this call, so they are gathered before its
        // code is judged.
        const SQLRETURN more = SQLMoreResults(statement.get());
        if (more == SQL_NO_DATA)
            break;
        collectDiagnostics(SQL_HANDLE_STMT, statement.get(), outcome.diagnostics);
        if (!SQL_SUCCEEDED(more)) {
            outcome.rc = more;
            break;
        }
    }
    return outcome;
}

Outcome OdbcConnection::setCurrentCatalog(std::string_view database)
{
    const std::u16string name = toUtf16(database);
    Outcome outcome;
    outcome.rc =
        SQLSetConnectAttrW(connection_, SQL_ATTR_CURRENT_CATALOG, const_cast<SQLWCHAR*>(wide(name)), SQL_NTS);
    collectDiagnostics(SQL_HANDLE_DBC, connection_, outcome.diagnostics);
    return outcome;
}

std::string OdbcConnection::currentCatalog()
{
    // Zeroed so a failed call gives an empty name; the length argument is in bytes for this string
    // attribute.
    SQLWCHAR name[256] = {};
    SQLINTEGER length = 0;
    SQLGetConnectAttrW(connection_, SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length);
    return toUtf8(reinterpret_cast<const char16_t*>(name));
}

Outcome OdbcConnection::setAutocommit(bool on)
{
    Outcome outcome;
    outcome.rc =
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    collectDiagnostics(SQL_HANDLE_DBC, connection_, outcome.diagnostics);
    return outcome;
}

Outcome OdbcConnection::endTransaction(bool commit)
{
    Outcome outcome;
    // Ends the transaction on this connection only; its code and messages make up the Outcome.
    outcome.rc = SQLEndTran(SQL_HANDLE_DBC, connection_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    collectDiagnostics(SQL_HANDLE_DBC, connection_, outcome.diagnostics);
    return outcome;
}

}  // namespace standin::test
