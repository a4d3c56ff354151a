#include "db/log_on.h"

#include "db/connection_string.h"
#include "db/db_error.h"
#include "db/driver_traits.h"
#include "db/log_in_failure.h"
#include "db/log_on_decisions.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"
#include "db/server_browser.h"
#include "db/server_encryption_probe.h"
#include "db/this_machine.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace famenu {
namespace {

constexpr std::string_view kStrictNeeded =
    "服务器要求严格加密（先建立 TLS，再进行任何 TDS 通信），需要 ODBC Driver 18 for SQL Server 才能连接。\n"
    "The server demands strict encryption (TLS before any TDS); ODBC Driver 18 for SQL Server is needed "
    "to connect to it.";

struct Attempt {
    odbc::ConnectionHandle connection;  // empty when the log-on failed
    LogInFailureKind kind = LogInFailureKind::AfterReaching;
    FailureAdvice advice = FailureAdvice::None;
    std::optional<DbError> failure;
};

Attempt failedWith(const Attempt& attempt, std::string_view line)
{
    Attempt failed;
    failed.kind = LogInFailureKind::AfterReaching;
    failed.failure = DbError(std::string(attempt.failure->what()) + "\n" + std::string(line),
                             attempt.failure->sqlState(), attempt.failure->nativeError());
    return failed;
}

DbError noDriverServes(ServerRelease release)
{
    const std::string name = releaseName(release);
    return DbError(
        "已安装的 SQL Server 驱动程序均不支持 " + name +
            "：请安装 SQL Server Native Client 10.0，或使用 Windows 自带的 \"SQL Server\" 驱动程序。\n"
            "None of the installed SQL Server drivers supports " +
            name +
            ": install SQL Server Native Client 10.0, or use the \"SQL Server\" driver that comes "
            "with Windows.",
        "IM002", 0);
}

Attempt connect(SQLHENV environment, const std::string& driver, const ConnectionSettings& settings,
                EncryptionDemand demand)
{
    Attempt attempt;
    odbc::ConnectionHandle connection = odbc::ConnectionHandle::allocate(environment);
    SQLRETURN rc = SQLSetConnectAttrW(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                      odbc::integerAttribute(SQLULEN(kLoginTimeoutSeconds)), SQL_IS_UINTEGER);
    odbc::throwIfFailed(rc, SQL_HANDLE_DBC, connection.get(), "SQLSetConnectAttrW(SQL_ATTR_LOGIN_TIMEOUT)");
    // A driver manager trace would record the connection string with the password. Not
    // every driver manager accepts the attribute here, so its result does not matter.
    SQLSetConnectAttrW(connection.get(), SQL_ATTR_TRACE, odbc::integerAttribute(SQL_OPT_TRACE_OFF),
                       SQL_IS_UINTEGER);

    const std::string connectionString = buildConnectionString(settings, driver, demand);
    odbc::WideString wide = odbc::toWide(connectionString);
    rc = SQLDriverConnectW(connection.get(), nullptr, wide.data(), SQLSMALLINT(wide.size()), nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        attempt.connection = std::move(connection);
        return attempt;
    }
    const auto records = odbc::diagnosticRecords(SQL_HANDLE_DBC, connection.get());
    attempt.kind = classifyLogInFailure(records, refusesSomeRelease(driver));
    attempt.advice = adviceFor(records);
    attempt.failure =
        withoutConnectionString(logInFailure(records, isFreeTdsDriver(driver)), connectionString,
                                maskedConnectionString(settings, driver, demand));
    return attempt;
}

DbError allDriversFailed(const std::vector<std::pair<std::string, DbError>>& failures, FailureAdvice advice)
{
    if (failures.size() == 1)
        return withAdvice(failures.front().second, advice);
    std::string text =
        "无法登录服务器，已依次尝试以下驱动程序：\nNo driver could log on; each was tried in turn:";
    for (const auto& [driver, error] : failures)
        text += "\n\n" + driver + ":\n" + error.what();
    const DbError& first = failures.front().second;
    return withAdvice(DbError(text, first.sqlState(), first.nativeError()), advice);
}

// One log-on: the server is probed and the user asked at most once, whatever the
// number of drivers.
class LogOn {
public:
    LogOn(SQLHENV environment, const ConnectionSettings& settings, const ObfuscatedLogOnConsent& consent)
        : environment_(environment),
          settings_(settings),
          consent_(consent),
          address_(resolveServerAddress(settings.server))
    {
    }

    odbc::ConnectionHandle through(const std::vector<std::string>& installed)
    {
        std::vector<std::pair<std::string, DbError>> failures;
        FailureAdvice advice = FailureAdvice::None;
        for (const std::string& driver : forTheServersRelease(installed)) {
            Attempt attempt = tryDriver(driver);
            if (attempt.connection)
                return std::move(attempt.connection);
            if (advice == FailureAdvice::None)
                advice = attempt.advice;
            if (!nextDriverMayTry(attempt.kind))
                throw withAdvice(*attempt.failure, attempt.advice);
            failures.emplace_back(driver, *attempt.failure);
        }
        throw allDriversFailed(failures, advice);
    }

private:
    // Where a driver would refuse some release, the server is asked its own first, and only
    // the drivers that serve it are tried. A release the probe could not learn keeps them all;
    // a driver's refusal then still lets the next one try.
    std::vector<std::string> forTheServersRelease(const std::vector<std::string>& drivers)
    {
        if (std::none_of(drivers.begin(), drivers.end(),
                         [](const std::string& driver) { return refusesSomeRelease(driver); }))
            return drivers;
        const std::optional<ServerRelease> release = probe().release;
        std::vector<std::string> serving = driversForRelease(drivers, release);
        if (serving.empty())
            throw noDriverServes(*release);
        return serving;
    }

    Attempt tryDriver(const std::string& driver)
    {
        // A password this driver cannot take ends the log-on before the server is asked anything
        // or the user is asked to send it without encryption.
        requireReceivableByDriver(settings_, driver);
        if (probed_ && probed_->encryption == ServerEncryption::Strict)
            return strictly(driver);
        if (!canRequireEncryption(driver)) {
            // This driver cannot insist on encryption: look before it sends the password.
            if (!thisMachine()) {
                if (probe().encryption == ServerEncryption::Strict)
                    return strictly(driver);
                if (const auto doubt = doubtBeforeDriverThatCannotInsist(probe().encryption))
                    requireConsent(*doubt);
            }
            return connect(environment_, driver, settings_, EncryptionDemand::ServerCannotEncrypt);
        }
        Attempt encrypted = connect(environment_, driver, settings_, EncryptionDemand::WholeConnection);
        if (encrypted.connection || encrypted.kind != LogInFailureKind::AfterReaching)
            return encrypted;
        const DriverEncryption abilities{alwaysEncryptsLogIn(driver), canDemandStrictEncryption(driver)};
        switch (afterEncryptedFailure(thisMachine(), probe().encryption, abilities)) {
            case AfterEncryptedFailure::EndWithTheFailure:
                return encrypted;
            case AfterEncryptedFailure::EndNoCommonTls:
                if (encrypted.advice == FailureAdvice::NoCommonTls)
                    return encrypted;
                encrypted.advice = FailureAdvice::NoCommonTls;
                encrypted.kind = LogInFailureKind::AfterReaching;
                return encrypted;
            case AfterEncryptedFailure::LogOnStrict:
                return connect(environment_, driver, settings_, EncryptionDemand::Strict);
            case AfterEncryptedFailure::EndStrictNeeded:
                return failedWith(encrypted, kStrictNeeded);
            case AfterEncryptedFailure::AskThenLogOnWithoutTls:
                requireConsent(EncryptionDoubt::CannotEncrypt);
                break;
            case AfterEncryptedFailure::LogOnWithoutTls:
                break;
        }
        return connect(environment_, driver, settings_, EncryptionDemand::ServerCannotEncrypt);
    }

    // A server that demands TLS before any TDS: only a driver that can speak it is given the
    // log-on; any other ends it with what is needed.
    Attempt strictly(const std::string& driver)
    {
        if (canDemandStrictEncryption(driver))
            return connect(environment_, driver, settings_, EncryptionDemand::Strict);
        Attempt refused;
        refused.failure = DbError(std::string(kStrictNeeded), "08001", 0);
        return refused;
    }

    bool thisMachine() const { return isThisMachine(address_.host); }

    // Asked once at most: after a failure, before a driver that cannot insist, or before
    // drivers of which some refuse old releases. A log-on through FreeTDS alone that works
    // costs no extra trip.
    ServerAnswer probe()
    {
        if (!probed_)
            probed_ = probeTheServer();
        return *probed_;
    }

    ServerAnswer probeTheServer() const
    {
        std::string port = address_.port;
        if (port.empty()) {
            // A named instance: its port from the server's browser service, as the drivers
            // find it; the drivers keep the name as typed.
            const auto found = lookUpInstancePort(address_.host, address_.instance);
            if (!found)
                return {};
            port = *found;
        }
        return probeServer(address_.host, port);
    }

    void requireConsent(EncryptionDoubt doubt)
    {
        if (!consented_)
            consented_ = consent_ && consent_(settings_.server, doubt);
        if (!*consented_)
            throw LogOnDeclined();
    }

    SQLHENV environment_;
    const ConnectionSettings& settings_;
    const ObfuscatedLogOnConsent& consent_;
    ServerAddress address_;
    std::optional<ServerAnswer> probed_;
    std::optional<bool> consented_;
};

}  // namespace

odbc::ConnectionHandle logOnThroughDrivers(SQLHENV environment, const std::vector<std::string>& drivers,
                                           const ConnectionSettings& settings,
                                           const ObfuscatedLogOnConsent& consent)
{
    return LogOn(environment, settings, consent).through(drivers);
}

}  // namespace famenu
