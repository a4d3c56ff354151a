#include "db/db_connection.h"

#include "db/connection_string.h"
#include "db/db_error.h"
#include "db/log_on.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_driver.h"
#include "db/odbc_handles.h"
#include "db/odbc_result_reader.h"
#include "db/odbc_text.h"

#include <algorithm>
#include <mutex>

namespace famenu {
struct DbConnection::Impl {
    odbc::EnvironmentHandle environment;
    odbc::ConnectionHandle connection;
    std::string server;
    bool autocommitOff = false;
    // What executeReporting runs, for cancel() from another thread.
    std::mutex runningMutex;
    SQLHSTMT running = SQL_NULL_HSTMT;
    bool cancelled = false;        // cancel() came while `running` ran
    bool cancelRequested = false;  // until forgetCancel()

    SQLHDBC dbc() const { return connection.get(); }

    void requireOpen() const
    {
        if (!connection)
            throw DbError("数据库连接未打开。\nThe database connection is not open.", "08003", 0);
    }

    void setAutocommit(bool on)
    {
        const SQLRETURN rc = SQLSetConnectAttrW(
            dbc(), SQL_ATTR_AUTOCOMMIT, odbc::integerAttribute(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
            SQL_IS_UINTEGER);
        odbc::throwIfFailed(rc, SQL_HANDLE_DBC, dbc(), "SQLSetConnectAttrW(SQL_ATTR_AUTOCOMMIT)");
    }

    // Always a plain batch through SQLExecDirectW: a prepared or parameterised statement
    // would reach the server as a remote procedure call instead of this exact text.
    odbc::StatementHandle run(std::string_view sql, int timeoutSeconds)
    {
        odbc::StatementHandle statement = prepare(timeoutSeconds);
        odbc::WideString text = odbc::toWide(sql);
        const SQLRETURN rc = SQLExecDirectW(statement.get(), text.data(), SQLINTEGER(text.size()));
        // SQL_NO_DATA: a statement that touched no rows or returned no count.
        if (rc != SQL_NO_DATA)
            odbc::throwIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLExecDirectW");
        return statement;
    }

    odbc::StatementHandle prepare(int timeoutSeconds)
    {
        requireOpen();
        odbc::StatementHandle statement = odbc::StatementHandle::allocate(dbc());
        SQLRETURN rc =
            SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                            odbc::integerAttribute(SQLULEN(std::max(timeoutSeconds, 0))), SQL_IS_UINTEGER);
        odbc::throwIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT)");
        return statement;
    }

    // False when a cancel came first: the statement must not start.
    bool setRunning(SQLHSTMT statement)
    {
        const std::lock_guard lock(runningMutex);
        if (cancelRequested)
            return false;
        running = statement;
        cancelled = false;
        return true;
    }

    // True when cancel() came while it ran.
    bool stopRunning()
    {
        const std::lock_guard lock(runningMutex);
        running = SQL_NULL_HSTMT;
        return cancelled;
    }
};

namespace {

void reportNotices(SQLHSTMT statement, const NoticeHandler& onNotice)
{
    for (const odbc::DiagnosticRecord& record : odbc::diagnosticRecords(SQL_HANDLE_STMT, statement))
        onNotice({record.nativeError, record.text});
}

}  // namespace

DbConnection::DbConnection() : impl_(std::make_unique<Impl>()) {}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::open(const ConnectionSettings& settings, const ObfuscatedLogOnConsent& consent)
{
    close();
    requireLoggableLengths(settings);
    impl_->server = settings.server;
    if (!impl_->environment)
        impl_->environment = odbc::allocateEnvironment();
    const std::vector<std::string> drivers = findDrivers(impl_->environment.get());
    impl_->connection = logOnThroughDrivers(impl_->environment.get(), drivers, settings, consent);
}

bool DbConnection::isOpen() const
{
    return static_cast<bool>(impl_->connection);
}

const std::string& DbConnection::server() const
{
    return impl_->server;
}

bool DbConnection::linkLost() const
{
    if (!impl_->connection)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc =
        SQLGetConnectAttrW(impl_->dbc(), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void DbConnection::close()
{
    if (!impl_->connection)
        return;
    rollback();
    SQLDisconnect(impl_->dbc());
    impl_->connection.reset();
}

void DbConnection::setDefaultDatabase(std::string_view name)
{
    impl_->requireOpen();
    // The driver sends USE [name] (with ']' doubled); an unknown database gives 911.
    odbc::WideString wide = odbc::toWide(name);
    const SQLRETURN rc = SQLSetConnectAttrW(impl_->dbc(), SQL_ATTR_CURRENT_CATALOG, wide.data(), SQL_NTS);
    odbc::throwIfFailed(rc, SQL_HANDLE_DBC, impl_->dbc(), "SQLSetConnectAttrW(SQL_ATTR_CURRENT_CATALOG)");
}

ResultSet DbConnection::query(std::string_view sql, int timeoutSeconds)
{
    const odbc::StatementHandle statement = impl_->run(sql, timeoutSeconds);
    return odbc::readWholeResult(statement.get());
}

std::vector<ResultSet> DbConnection::queryEach(std::string_view sql, int timeoutSeconds)
{
    const odbc::StatementHandle statement = impl_->run(sql, timeoutSeconds);
    return odbc::readEveryResult(statement.get());
}

void DbConnection::execute(std::string_view sql, int timeoutSeconds)
{
    const odbc::StatementHandle statement = impl_->run(sql, timeoutSeconds);
    odbc::discardRemainingResults(statement.get());
}

std::int64_t DbConnection::executeCounting(std::string_view sql, int timeoutSeconds)
{
    const odbc::StatementHandle statement = impl_->run(sql, timeoutSeconds);
    SQLLEN count = 0;
    odbc::throwIfFailed(SQLRowCount(statement.get(), &count), SQL_HANDLE_STMT, statement.get(),
                        "SQLRowCount");
    odbc::discardRemainingResults(statement.get());
    return std::int64_t{count};
}

void DbConnection::executeReporting(std::string_view sql, const NoticeHandler& onNotice)
{
    const odbc::StatementHandle statement = impl_->prepare(kNoTimeout);
    odbc::WideString text = odbc::toWide(sql);
    SQLRETURN rc = SQL_ERROR;
    bool cancelled = false;
    if (!impl_->setRunning(statement.get()))
        throw DbError("操作已取消。\nThe operation was cancelled.", "HY008", 0);
    {
        struct Running {
            Impl& impl;
            bool& cancelled;
            ~Running() { cancelled = impl.stopRunning(); }
        } running{*impl_, cancelled};

        rc = SQLExecDirectW(statement.get(), text.data(), SQLINTEGER(text.size()));
        // Each message the server ends a result with comes back as a result of its own.
        while (rc != SQL_ERROR && rc != SQL_INVALID_HANDLE) {
            reportNotices(statement.get(), onNotice);
            if (rc == SQL_NO_DATA)
                break;
            rc = SQLMoreResults(statement.get());
        }
    }
    // A cancel between two results may end the reply without an error: it is still no success.
    if (cancelled)
        throw DbError("操作已取消。\nThe operation was cancelled.", "HY008", 0);
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
        const std::vector<odbc::DiagnosticRecord> records =
            odbc::diagnosticRecords(SQL_HANDLE_STMT, statement.get());
        for (const odbc::DiagnosticRecord& record : records)
            onNotice({record.nativeError, record.text});
        throw odbc::errorFromRecords(records, "SQLExecDirectW");
    }
}

void DbConnection::cancel()
{
    const std::lock_guard lock(impl_->runningMutex);
    impl_->cancelRequested = true;
    if (impl_->running == SQL_NULL_HSTMT)
        return;
    impl_->cancelled = true;
    SQLCancel(impl_->running);
}

void DbConnection::forgetCancel()
{
    const std::lock_guard lock(impl_->runningMutex);
    impl_->cancelRequested = false;
}

int DbConnection::serverMajorVersion() const
{
    impl_->requireOpen();
    SQLWCHAR version[64] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetInfoW(impl_->dbc(), SQL_DBMS_VER, version, SQLSMALLINT(sizeof version), &length);
    odbc::throwIfFailed(rc, SQL_HANDLE_DBC, impl_->dbc(), "SQLGetInfoW(SQL_DBMS_VER)");
    // "08.00.2039": the digits before the first dot.
    int major = 0;
    for (const SQLWCHAR* c = version; *c >= '0' && *c <= '9'; ++c)
        major = major * 10 + int(*c - '0');
    return major;
}

void DbConnection::beginTransaction()
{
    impl_->requireOpen();
    impl_->setAutocommit(false);
    impl_->autocommitOff = true;
}

void DbConnection::commit()
{
    impl_->requireOpen();
    if (!impl_->autocommitOff)
        return;
    odbc::throwIfFailed(SQLEndTran(SQL_HANDLE_DBC, impl_->dbc(), SQL_COMMIT), SQL_HANDLE_DBC, impl_->dbc(),
                        "SQLEndTran(SQL_COMMIT)");
    // Only after the commit: FreeTDS rolls back when autocommit is switched on again.
    impl_->setAutocommit(true);
    impl_->autocommitOff = false;
}

void DbConnection::rollback()
{
    if (!impl_->connection || !impl_->autocommitOff)
        return;
    SQLEndTran(SQL_HANDLE_DBC, impl_->dbc(), SQL_ROLLBACK);
    SQLSetConnectAttrW(impl_->dbc(), SQL_ATTR_AUTOCOMMIT, odbc::integerAttribute(SQL_AUTOCOMMIT_ON),
                       SQL_IS_UINTEGER);
    impl_->autocommitOff = false;
}

DbTransaction::DbTransaction(DbConnection& connection) : connection_(connection)
{
    connection_.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    if (open_)
        connection_.rollback();
}

void DbTransaction::commit()
{
    connection_.commit();
    open_ = false;
}

}  // namespace famenu
