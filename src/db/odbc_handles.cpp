#include "db/odbc_handles.h"

#include "db/db_error.h"
#include "db/odbc_diagnostics.h"

namespace famenu::odbc {

template <SQLSMALLINT HandleType>
Handle<HandleType> Handle<HandleType>::allocate(SQLHANDLE parent)
{
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(HandleType, parent, &handle);
    if (!SQL_SUCCEEDED(rc)) {
        if (parent == SQL_NULL_HANDLE)
            throw DbError(
                "无法初始化 ODBC 驱动程序管理器。\nThe ODBC driver manager could not be initialised.",
                "HY001", 0);
        throw diagnosticError(HandleType == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent,
                              "SQLAllocHandle");
    }
    return Handle(handle);
}

template <SQLSMALLINT HandleType>
void Handle<HandleType>::reset()
{
    if (handle_ != SQL_NULL_HANDLE) {
        SQLFreeHandle(HandleType, handle_);
        handle_ = SQL_NULL_HANDLE;
    }
}

template class Handle<SQL_HANDLE_ENV>;
template class Handle<SQL_HANDLE_DBC>;
template class Handle<SQL_HANDLE_STMT>;

EnvironmentHandle allocateEnvironment()
{
    EnvironmentHandle environment = EnvironmentHandle::allocate(SQL_NULL_HANDLE);
    const SQLRETURN rc =
        SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, integerAttribute(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        throw diagnosticError(SQL_HANDLE_ENV, environment.get(), "SQLSetEnvAttr");
    return environment;
}

}  // namespace famenu::odbc
