#include "db/odbc_diagnostics.h"

#include "db/odbc_text.h"

namespace famenu::odbc {
namespace {

bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number, DiagnosticRecord& record)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    std::vector<SQLWCHAR> text(512);
    SQLSMALLINT textLength = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, number, state, &nativeError, text.data(),
                                  SQLSMALLINT(text.size()), &textLength);
    if (rc == SQL_SUCCESS_WITH_INFO && textLength >= SQLSMALLINT(text.size())) {
        text.resize(std::size_t(textLength) + 1);
        rc = SQLGetDiagRecW(handleType, handle, number, state, &nativeError, text.data(),
                            SQLSMALLINT(text.size()), &textLength);
    }
    if (!SQL_SUCCEEDED(rc))
        return false;
    record.sqlState = toUtf8(state, 5);
    record.nativeError = int(nativeError);
    const std::size_t length = std::min(std::size_t(std::max<SQLSMALLINT>(textLength, 0)), text.size() - 1);
    record.text = toUtf8(text.data(), length);
    return true;
}

}  // namespace

std::vector<DiagnosticRecord> diagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<DiagnosticRecord> records;
    DiagnosticRecord record;
    for (SQLSMALLINT number = 1; handle != SQL_NULL_HANDLE && readRecord(handleType, handle, number, record);
         ++number)
        records.push_back(record);
    return records;
}

DbError errorFromRecords(const std::vector<DiagnosticRecord>& records, std::string_view call)
{
    std::string description;
    for (const DiagnosticRecord& record : records) {
        if (!description.empty())
            description += '\n';
        description += record.text;
    }
    if (description.empty()) {
        const bool hasState = !records.empty() && !records.front().sqlState.empty();
        return DbError("数据库驱动程序报告失败，但未给出原因（" + std::string(call) +
                           "）。\nThe database driver reported a failure without a description (" +
                           std::string(call) + ").",
                       hasState ? records.front().sqlState : "HY000",
                       records.empty() ? 0 : records.front().nativeError);
    }
    return DbError(description, records.front().sqlState, records.front().nativeError);
}

DbError diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call)
{
    return errorFromRecords(diagnosticRecords(handleType, handle), call);
}

void throwIfFailed(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call)
{
    if (!SQL_SUCCEEDED(rc))
        throw diagnosticError(handleType, handle, call);
}

}  // namespace famenu::odbc
