#include "db/log_in_failure.h"

#include <algorithm>
#include <array>
#include <string>

namespace famenu {
namespace {

constexpr int kFreeTdsConnectionFailed = 20002;
constexpr int kLogInFailedNumber = 18456;
// "Not associated with a trusted SQL Server connection": SQL Server log-ins switched off.
constexpr int kOnlyWindowsLogInsNumber = 18452;
// "The account is disabled."
constexpr int kLogInDisabledNumber = 18470;
// SChannel's SEC_E_ALGORITHM_MISMATCH: the two sides share no protocol version or cipher.
constexpr int kNoCommonAlgorithm = -2146893007;
// The browser service's answer, as Microsoft's drivers number it: no such instance.
constexpr int kInstanceNotFound = -1;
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

bool anyRecord(const std::vector<odbc::DiagnosticRecord>& records, auto predicate)
{
    return std::any_of(records.begin(), records.end(), predicate);
}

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
    return anyRecord(records, [](const odbc::DiagnosticRecord& r) {
        return r.sqlState == "28000" || r.nativeError == kLogInFailedNumber ||
               r.nativeError == kOnlyWindowsLogInsNumber || r.nativeError == kLogInDisabledNumber;
    });
}

bool timedOut(const std::vector<odbc::DiagnosticRecord>& records)
{
    return anyRecord(records, [](const odbc::DiagnosticRecord& r) { return r.sqlState == "HYT00"; });
}

LogInFailureKind classifyLogInFailure(const std::vector<odbc::DiagnosticRecord>& records,
                                      bool driverRefusesOldReleases)
{
    if (isRefusedLogIn(records))
        return LogInFailureKind::Refused;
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
    if (anyRecord(records, notReached))
        return LogInFailureKind::ServerNotReached;
    if (timedOut(records))
        return LogInFailureKind::TimedOut;
    const bool driversOwnWordsAlone =
        !records.empty() && std::all_of(records.begin(), records.end(), [](const auto& r) {
            return r.sqlState == "08001" && r.nativeError == 0;
        });
    if (driverRefusesOldReleases && driversOwnWordsAlone)
        return LogInFailureKind::ReleaseNotServed;
    return LogInFailureKind::AfterReaching;
}

FailureAdvice adviceFor(const std::vector<odbc::DiagnosticRecord>& records)
{
    const auto number = [&](int wanted) {
        return anyRecord(records, [&](const odbc::DiagnosticRecord& r) { return r.nativeError == wanted; });
    };
    if (number(kOnlyWindowsLogInsNumber))
        return FailureAdvice::SqlLogInsOff;
    if (number(kLogInDisabledNumber))
        return FailureAdvice::SaDisabled;
    if (number(kNoCommonAlgorithm))
        return FailureAdvice::NoCommonTls;
    if (anyRecord(records, [](const odbc::DiagnosticRecord& r) {
            return r.sqlState == "08001" && r.nativeError == kInstanceNotFound;
        }))
        return FailureAdvice::InstanceNotFound;
    return FailureAdvice::None;
}

std::string_view adviceText(FailureAdvice advice)
{
    switch (advice) {
        case FailureAdvice::None:
            return {};
        case FailureAdvice::NoCommonTls:
            return "本机与服务器没有共同支持的 TLS 版本：请在本机启用 TLS 1.2（Windows 7 需安装 KB3140245 "
                   "并在注册表中启用），或为 SQL Server 安装支持 TLS 1.2 的更新；仅支持 TLS 1.0 的服务器需在"
                   "本机重新启用 TLS 1.0。\n"
                   "This machine and the server share no TLS version: enable TLS 1.2 on this machine "
                   "(Windows 7: install KB3140245 and enable it in the registry), or install the SQL Server "
                   "update that adds TLS 1.2; for a server that only speaks TLS 1.0, enable TLS 1.0 again "
                   "on this machine.";
        case FailureAdvice::InstanceNotFound:
            return "未找到该命名实例：请在服务器上启动 SQL Server Browser 服务，或以“主机,端口”的形式输入服务器。\n"
                   "The named instance was not found: start the SQL Server Browser service on the server, "
                   "or type the server as host,port.";
        case FailureAdvice::SqlLogInsOff:
            return "服务器只接受 Windows 身份验证：请在服务器属性中启用“SQL Server 和 Windows 身份验证模式”"
                   "（混合模式）并重启 SQL Server 服务。\n"
                   "The server accepts Windows authentication only: enable \"SQL Server and Windows "
                   "Authentication mode\" (mixed mode) in the server's properties and restart the SQL "
                   "Server service.";
        case FailureAdvice::SaDisabled:
            return "登录名 SA 已被禁用：请在服务器上启用它（ALTER LOGIN sa ENABLE）。\n"
                   "The log-in SA is disabled: enable it on the server (ALTER LOGIN sa ENABLE).";
    }
    return {};
}

DbError withAdvice(const DbError& error, FailureAdvice advice)
{
    if (advice == FailureAdvice::None)
        return error;
    return DbError(std::string(error.what()) + "\n" + std::string(adviceText(advice)), error.sqlState(),
                   error.nativeError());
}

bool nextDriverMayTry(LogInFailureKind kind)
{
    return kind == LogInFailureKind::DriverNotLoaded || kind == LogInFailureKind::ServerNotReached ||
           kind == LogInFailureKind::ReleaseNotServed;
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
