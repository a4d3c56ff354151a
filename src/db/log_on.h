#pragma once
// The log-on as SA: every installed SQL Server driver in turn, each asked first for the
// whole connection encrypted; the user asked before the password crosses the network
// merely obfuscated to a server that cannot encrypt.
#include "db/db_connection.h"
#include "db/odbc_api.h"
#include "db/odbc_handles.h"

#include <string>
#include <vector>

namespace famenu {

// The open connection of the first driver that logs on. A driver that fails for any
// reason but the server refusing the log-in gives way to the next one. Throws DbError
// with the drivers' own words (each driver named when more than one was tried), or
// LogOnDeclined when the user answered No.
odbc::ConnectionHandle logOnThroughDrivers(SQLHENV environment, const std::vector<std::string>& drivers,
                                           const ConnectionSettings& settings,
                                           const ObfuscatedLogOnConsent& consent);

}  // namespace famenu
