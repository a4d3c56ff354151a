#include "db/log_in_failure.h"

#include <algorithm>
#include <array>
#include <string>

namespace famenu {
namespace {

constexpr int kFreeTdsConnectionFailed = 20002;
constexpr int kLogInFailedNumber = 18456;
constexpr int kFreeTdsCannotConnect = 20009;
constexpr int kFreeTdsUnknownHost = 20013;
// Windows socket errors (connection refused, no route, no such host; not the connect's
// time-out, which is a time-out), the browser service's "instance not found" (-1) and the
// built-in driver's DBNETLIB 17 and 53.
constexpr std::array<int, 8> kNotConnectedNumbers = {10061, 10065, 10051, 11001, 11004, -1, 17, 53};
// FreeTDS numbers its own messages from 20000; the server's come below (and from 50000).
constexpr int kFirstFreeTdsMessage = 20000;
constexpr int kLastFreeTdsMessage = 20999;

constexpr std::string_view kEncryptionFailure =
    "无法建立加密连接：与服务器在登录前的加密协商（TLS 握手）失败，或该地址上运行的不是 SQL Server。\n"
    "The encrypted connection could not be set up: the encryption negotiation (TLS handshake) with the "
    "server failed before the log-in, or what answers at this address is not SQL Server.";

bool isServerMessage(const odbc::DiagnosticRecord& record)
{
    return record.nativeError != 0 &&
           (record.nativeError < kFirstFreeTdsMessage || record.nativeError > kLastFreeTdsMessage);
}

bool failedWhileSettingUpEncryption(const std::vector<odbc::DiagnosticRecord>& records, bool freeTds)
{
    const auto connectionFailed = [](const odbc::DiagnosticRecord& r) {
        return r.nativeError == kFreeTdsConnectionFailed;
    };
    return freeTds && std::any_of(records.begin(), records.end(), connectionFailed) &&
           std::none_of(records.begin(), records.end(), isServerMessage);
}

}  // namespace

DbError logInFailure(const std::vector<odbc::DiagnosticRecord>& records, bool freeTds)
{
    DbError driverError = odbc::errorFromRecords(records, "SQLDriverConnectW");
    if (!failedWhileSettingUpEncryption(records, freeTds))
        return driverError;
    return DbError(std::string(kEncryptionFailure) + "\n" + driverError.what(), driverError.sqlState(),
                   driverError.nativeError());
}

bool isRefusedLogIn(const std::vector<odbc::DiagnosticRecord>& records)
{
    return std::any_of(records.begin(), records.end(), [](const odbc::DiagnosticRecord& r) {
        return r.sqlState == "28000" || r.nativeError == kLogInFailedNumber;
    });
}

bool timedOut(const std::vector<odbc::DiagnosticRecord>& records)
{
    return std::any_of(records.begin(), records.end(),
                       [](const odbc::DiagnosticRecord& r) { return r.sqlState == "HYT00"; });
}

LogInFailureKind classifyLogInFailure(const std::vector<odbc::DiagnosticRecord>& records)
{
    if (isRefusedLogIn(records))
        return LogInFailureKind::Refused;
    if (timedOut(records))
        return LogInFailureKind::TimedOut;
    // The driver manager's own states, and unixODBC's "Can't open lib", which comes as a
    // warning alone: no driver ever ran.
    const bool driverManagerOnly =
        !records.empty() && std::all_of(records.begin(), records.end(), [](const auto& r) {
            return r.sqlState.starts_with("IM") || (r.sqlState == "01000" && r.nativeError == 0);
        });
    if (driverManagerOnly)
        return LogInFailureKind::DriverNotLoaded;
    // FreeTDS's own numbers, whatever name it is installed under; Microsoft's drivers' under
    // 08001, which no message of a server that was reached carries.
    const auto notReached = [](const odbc::DiagnosticRecord& r) {
        return r.nativeError == kFreeTdsCannotConnect || r.nativeError == kFreeTdsUnknownHost ||
               (r.sqlState == "08001" && std::find(kNotConnectedNumbers.begin(), kNotConnectedNumbers.end(),
                                                   r.nativeError) != kNotConnectedNumbers.end());
    };
    if (std::any_of(records.begin(), records.end(), notReached))
        return LogInFailureKind::ServerNotReached;
    return LogInFailureKind::AfterReaching;
}

bool nextDriverMayTry(LogInFailureKind kind)
{
    return kind == LogInFailureKind::DriverNotLoaded || kind == LogInFailureKind::ServerNotReached;
}

DbError withoutConnectionString(const DbError& error, const std::string& connectionString,
                                const std::string& masked)
{
    if (connectionString.empty())
        return error;
    std::string text = error.what();
    // The search goes on after the replacement: a mask that contains the string (a
    // password of eight stars) must not be found again and again.
    for (auto at = text.find(connectionString); at != std::string::npos;
         at = text.find(connectionString, at + masked.size()))
        text.replace(at, connectionString.size(), masked);
    return DbError(text, error.sqlState(), error.nativeError());
}

}  // namespace famenu
