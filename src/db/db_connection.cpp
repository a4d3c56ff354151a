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

namespace famenu {
struct DbConnection::Impl {
    odbc::EnvironmentHandle environment;
    odbc::ConnectionHandle connection;
    bool autocommitOff = false;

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
        requireOpen();
        odbc::StatementHandle statement = odbc::StatementHandle::allocate(dbc());
        SQLRETURN rc =
            SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                            odbc::integerAttribute(SQLULEN(std::max(timeoutSeconds, 0))), SQL_IS_UINTEGER);
        odbc::throwIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT)");
        odbc::WideString text = odbc::toWide(sql);
        rc = SQLExecDirectW(statement.get(), text.data(), SQLINTEGER(text.size()));
        // SQL_NO_DATA: a statement that touched no rows or returned no count.
        if (rc != SQL_NO_DATA)
            odbc::throwIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLExecDirectW");
        return statement;
    }
};

DbConnection::DbConnection() : impl_(std::make_unique<Impl>()) {}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::open(const ConnectionSettings& settings, const ObfuscatedLogOnConsent& consent)
{
    close();
    requireLoggableLengths(settings);
    if (!impl_->environment)
        impl_->environment = odbc::allocateEnvironment();
    const std::vector<std::string> drivers = findDrivers(impl_->environment.get());
    impl_->connection = logOnThroughDrivers(impl_->environment.get(), drivers, settings, consent);
}

bool DbConnection::isOpen() const
{
    return static_cast<bool>(impl_->connection);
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

void DbConnection::execute(std::string_view sql, int timeoutSeconds)
{
    const odbc::StatementHandle statement = impl_->run(sql, timeoutSeconds);
    odbc::discardRemainingResults(statement.get());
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
