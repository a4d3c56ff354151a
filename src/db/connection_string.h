#pragma once
// The DSN-less connection string for the chosen ODBC driver.
#include "db/connection_settings.h"

#include <string>
#include <string_view>

namespace famenu {

// A server as SQL Server users type it, resolved for FreeTDS, which knows neither
// "(local)" nor "tcp:" nor a default port.
struct ServerAddress {
    std::string host;
    std::string instance;  // empty: the default instance
    std::string port;      // empty only with an instance: FreeTDS asks the browser service
};

ServerAddress resolveServerAddress(std::string_view serverText);

bool isFreeTdsDriver(std::string_view driver);

// What a log-on asks of the driver.
enum class EncryptionDemand {
    // Everything encrypted, the certificate trusted: a server that cannot encrypt is
    // refused before the log-in record is sent.
    WholeConnection,
    // For a server that cannot encrypt, once the user has agreed (or it is this machine):
    // the log-in goes with the password merely obfuscated.
    ServerCannotEncrypt,
    // A server that demands TLS before any TDS: only a driver that can speak it is asked.
    Strict,
};

// False for the built-in "SQL Server" driver: asked to encrypt, it insists on a
// certificate that Windows trusts, so it keeps its defaults whatever the demand.
bool canRequireEncryption(std::string_view driver);

// Whether the driver can speak TLS before any TDS, as a server forcing strict encryption wants.
bool canDemandStrictEncryption(std::string_view driver);

// Microsoft's drivers other than the built-in one encrypt the log-in record whatever their
// Encrypt says: with them a log-on without TLS does not exist.
bool alwaysEncryptsLogIn(std::string_view driver);

// Every value is braced, so ';' '=' '{' '}' in a password or a server name can neither end
// the value nor add a keyword. Throws DbError for a value the driver cannot receive intact
// (FreeTDS ends a braced value at the first "};" and has no escape for it; the built-in
// driver knows no escape for '}' at all).
std::string buildConnectionString(const ConnectionSettings& settings, std::string_view driver,
                                  EncryptionDemand demand);

// Throws the DbError that buildConnectionString would for a value the driver cannot receive;
// asked before any question or log-on, so that the user hears first what cannot be sent at all.
void requireReceivableByDriver(const ConnectionSettings& settings, std::string_view driver);

// Throws DbError when the server name (255 characters) or the password (128, SQL Server's
// limit) is longer than a log-in can carry, before any length is cut to a driver's type.
void requireLoggableLengths(const ConnectionSettings& settings);

// The same string with the password replaced, for diagnostics.
std::string maskedConnectionString(const ConnectionSettings& settings, std::string_view driver,
                                   EncryptionDemand demand);

}  // namespace famenu
