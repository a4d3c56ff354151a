#pragma once
// A small ODBC client for the server tests: the real FreeTDS driver through unixODBC,
// wide calls only, every text in UTF-8 on this side.
#include <cstdint>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <string_view>
#include <vector>

namespace standin::test {

struct Diagnostic {
    std::string state;
    SQLINTEGER native = 0;
    std::string text;
};

using Cell = std::optional<std::string>;  // nullopt: NULL

struct ResultSet {
    std::vector<SQLSMALLINT> types;  // SQLDescribeCol's data types
    std::vector<std::vector<Cell>> rows;
};

struct Outcome {
    SQLRETURN rc = SQL_ERROR;
    std::vector<ResultSet> resultSets;
    std::vector<SQLLEN> rowCounts;  // of the results without columns
    std::vector<Diagnostic> diagnostics;

    bool succeeded() const { return SQL_SUCCEEDED(rc); }
    bool hasNative(SQLINTEGER native) const;
    std::string describe() const;  // for failure messages
};

// DSN-less, as the tool connects: explicit port and TDS version, UTF-8 narrow API.
std::string connectionString(std::uint16_t port, std::string_view password,
                             std::string_view database = "master");

class OdbcConnection {
public:
    // Connects with a 15 s login time-out; see connected() and diagnostics().
    explicit OdbcConnection(const std::string& connectionString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    bool connected() const { return connected_; }
    const Outcome& connectOutcome() const { return connectOutcome_; }

    // Runs one text with SQLExecDirectW and reads every result (all as SQL_C_WCHAR).
    Outcome execute(std::string_view sql, SQLULEN queryTimeoutSeconds = 0);
    // The same, but calls SQLCancel once a message with this text has come: what the rest
    // of the reply holds then is the server's answer to the cancel.
    Outcome executeCancellingAfter(std::string_view sql, std::string_view message);
    Outcome setCurrentCatalog(std::string_view database);
    std::string currentCatalog();
    Outcome setAutocommit(bool on);
    Outcome endTransaction(bool commit);
    void disconnect();

private:
    Outcome run(std::string_view sql, SQLULEN queryTimeoutSeconds,
                std::optional<std::string_view> cancelAfter);

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
    Outcome connectOutcome_;
};

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace standin::test
