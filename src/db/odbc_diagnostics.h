#pragma once
// Turns the driver's diagnostic records into a DbError.
#include "db/db_error.h"
#include "db/odbc_api.h"

#include <string_view>

namespace famenu::odbc {

// Every record's text, one a line, in the driver's order (the most severe first); the
// SQLSTATE and native number of the first record. call names the failed ODBC function,
// shown only when the driver gave no record at all.
DbError diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

// Throws diagnosticError unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void throwIfFailed(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

}  // namespace famenu::odbc
