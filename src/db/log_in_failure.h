#pragma once
// The error a failed log-in shows: the driver's own words and, where they hide a failed
// encryption set-up, a line in front that names it.
#include "db/db_error.h"
#include "db/odbc_diagnostics.h"

#include <vector>

namespace famenu {

// The records of a failed SQLDriverConnectW as the error to show. FreeTDS reports a TLS
// handshake that failed (or an encryption the two sides could not agree on) only as
// 20002 "Adaptive Server connection failed": the server was reached, and the connection
// broke before any answer to the log-in. Microsoft's drivers name TLS themselves.
DbError logInFailure(const std::vector<odbc::DiagnosticRecord>& records, bool freeTds);

}  // namespace famenu
