#pragma once
// Move-only owners of ODBC handles: environment, connection, statement.
#include "db/odbc_api.h"

namespace famenu::odbc {

template <SQLSMALLINT HandleType>
class Handle {
public:
    Handle() = default;
    // Throws DbError when the driver manager cannot allocate the handle.
    static Handle allocate(SQLHANDLE parent);

    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = SQL_NULL_HANDLE; }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = SQL_NULL_HANDLE;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
    void reset();

private:
    explicit Handle(SQLHANDLE handle) : handle_(handle) {}
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using ConnectionHandle = Handle<SQL_HANDLE_DBC>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

extern template class Handle<SQL_HANDLE_ENV>;
extern template class Handle<SQL_HANDLE_DBC>;
extern template class Handle<SQL_HANDLE_STMT>;

// A fresh environment that speaks ODBC 3.
EnvironmentHandle allocateEnvironment();

// An integer attribute value as SQLSetConnectAttr and SQLSetEnvAttr take it: in the pointer.
inline SQLPOINTER integerAttribute(SQLULEN value)
{
    return reinterpret_cast<SQLPOINTER>(value);
}

}  // namespace famenu::odbc
