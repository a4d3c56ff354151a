#pragma once
// The log-on as SA: the installed SQL Server drivers in turn, each asked first for the
// whole connection encrypted; the user asked before the password crosses the network to
// another machine merely obfuscated, or where a driver that cannot insist on encryption
// would send it without the server having been seen to offer TLS.
#include "db/connection_settings.h"
#include "db/odbc_api.h"
#include "db/odbc_handles.h"

#include <string>
#include <vector>

namespace famenu {

// The open connection of the first driver that logs on. Where some of the drivers refuse old
// releases, only those that serve the server's release (from its pre-login answer) are
// tried. A driver gives way to the next one only when it could not be loaded, could not
// reach the server at all or refused the server's release; any other failure (refused,
// timed out, in the TLS handshake or after it) ends the log-on. Throws DbError
// with the drivers' own words (each driver named when more than one was tried), or
// LogOnDeclined when the user answered No.
odbc::ConnectionHandle logOnThroughDrivers(SQLHENV environment, const std::vector<std::string>& drivers,
                                           const ConnectionSettings& settings,
                                           const ObfuscatedLogOnConsent& consent);

}  // namespace famenu
