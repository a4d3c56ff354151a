#include "db/log_on.h"

#include "db/connection_string.h"
#include "db/db_error.h"
#include "db/log_in_failure.h"
#include "db/log_on_decisions.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"
#include "db/server_browser.h"
#include "db/server_encryption_probe.h"
#include "db/this_machine.h"

#include <optional>
#include <utility>

namespace famenu {
namespace {

struct Attempt {
    odbc::ConnectionHandle connection;  // empty when the log-on failed
    LogInFailureKind kind = LogInFailureKind::AfterReaching;
    std::optional<DbError> failure;
};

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
    attempt.kind = classifyLogInFailure(records);
    attempt.failure =
        withoutConnectionString(logInFailure(records, isFreeTdsDriver(driver)), connectionString,
                                maskedConnectionString(settings, driver, demand));
    return attempt;
}

DbError allDriversFailed(const std::vector<std::pair<std::string, DbError>>& failures)
{
    if (failures.size() == 1)
        return failures.front().second;
    std::string text =
        "无法登录服务器，已依次尝试以下驱动程序：\nNo driver could log on; each was tried in turn:";
    for (const auto& [driver, error] : failures)
        text += "\n\n" + driver + ":\n" + error.what();
    const DbError& first = failures.front().second;
    return DbError(text, first.sqlState(), first.nativeError());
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

    odbc::ConnectionHandle through(const std::vector<std::string>& drivers)
    {
        std::vector<std::pair<std::string, DbError>> failures;
        for (const std::string& driver : drivers) {
            Attempt attempt = tryDriver(driver);
            if (attempt.connection)
                return std::move(attempt.connection);
            if (!nextDriverMayTry(attempt.kind))
                throw *attempt.failure;
            failures.emplace_back(driver, *attempt.failure);
        }
        throw allDriversFailed(failures);
    }

private:
    Attempt tryDriver(const std::string& driver)
    {
        if (!canRequireEncryption(driver)) {
            // This driver cannot insist on encryption: look before it sends the password.
            if (!thisMachine()) {
                if (const auto doubt = doubtBeforeDriverThatCannotInsist(probe()))
                    requireConsent(*doubt);
            }
            return connect(environment_, driver, settings_, EncryptionDemand::ServerCannotEncrypt);
        }
        Attempt encrypted = connect(environment_, driver, settings_, EncryptionDemand::WholeConnection);
        if (encrypted.connection || encrypted.kind != LogInFailureKind::AfterReaching)
            return encrypted;
        switch (afterEncryptedFailure(thisMachine(), probe())) {
            case AfterEncryptedFailure::EndWithTheFailure:
                return encrypted;
            case AfterEncryptedFailure::AskThenLogOnWithoutTls:
                requireConsent(EncryptionDoubt::CannotEncrypt);
                break;
            case AfterEncryptedFailure::LogOnWithoutTls:
                break;
        }
        return connect(environment_, driver, settings_, EncryptionDemand::ServerCannotEncrypt);
    }

    bool thisMachine() const { return isThisMachine(address_.host); }

    // Only asked after a failure (or before a driver that cannot insist): a log-on that
    // works costs no extra trip.
    ServerEncryption probe()
    {
        if (!probed_)
            probed_ = probeServer();
        return *probed_;
    }

    ServerEncryption probeServer() const
    {
        std::string port = address_.port;
        if (port.empty()) {
            // A named instance: its port from the server's browser service, as the drivers
            // find it; the drivers keep the name as typed.
            const auto found = lookUpInstancePort(address_.host, address_.instance);
            if (!found)
                return ServerEncryption::Undetermined;
            port = *found;
        }
        return probeServerEncryption(address_.host, port);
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
    std::optional<ServerEncryption> probed_;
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
