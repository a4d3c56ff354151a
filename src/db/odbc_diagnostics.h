#pragma once
// Turns the driver's diagnostic records into a DbError.
#include "db/db_error.h"
#include "db/odbc_api.h"

#include <string>
#include <string_view>
#include <vector>

namespace famenu::odbc {

struct DiagnosticRecord {
    std::string sqlState;
    int nativeError = 0;
    std::string text;
};

// Every record of the handle, in the driver's order (the most severe first).
std::vector<DiagnosticRecord> diagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle);

// Every record's text, one a line; the SQLSTATE and native number of the first record.
// call names the failed ODBC function, shown only when there is no record at all.
DbError errorFromRecords(const std::vector<DiagnosticRecord>& records, std::string_view call);

// errorFromRecords of the handle's records.
DbError diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

// Throws diagnosticError unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void throwIfFailed(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

}  // namespace famenu::odbc
