#pragma once
// The error a failed log-in shows: the driver's own words and, where they hide a failed
// encryption set-up, a line in front that names it; after the failures administrators meet
// most, a line that says what to do.
#include "db/db_error.h"
#include "db/odbc_diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// The records of a failed SQLDriverConnectW as the error to show. FreeTDS reports a TLS
// handshake that failed (or an encryption the two sides could not agree on) only as
// 20002 "Adaptive Server connection failed": the server was reached, and the connection
// broke before any answer to the log-in. Microsoft's drivers name TLS themselves.
DbError logInFailure(const std::vector<odbc::DiagnosticRecord>& records, bool freeTds);

// The server refused the log-in itself (a wrong password, a disabled log-in, SQL Server
// log-ins switched off): SQLSTATE 28000, or the server's number that FreeTDS reports under
// 42000. Another driver would only send the same password again.
bool isRefusedLogIn(const std::vector<odbc::DiagnosticRecord>& records);

// The driver gave up waiting for the server.
bool timedOut(const std::vector<odbc::DiagnosticRecord>& records);

// How far a failed log-on got, as the driver's records tell it.
enum class LogInFailureKind {
    DriverNotLoaded,   // the driver manager could not hand over to the driver
    ServerNotReached,  // no connection to the server at all: refused, no such host, no instance
    TimedOut,          // the driver gave up waiting: an unreachable server costs one wait
    Refused,           // the server refused the log-in itself
    ReleaseNotServed,  // the driver refused the server's release before any log-in record
    AfterReaching,     // in the TLS handshake or after it: what a party in the middle causes
};

// What the driver's records say the user can do about the failure.
enum class FailureAdvice {
    None,
    NoCommonTls,       // this Windows and the server share no TLS version
    InstanceNotFound,  // the server's browser service did not name the instance
    SqlLogInsOff,      // the server accepts Windows log-ins only
    SaDisabled,        // the log-in SA is disabled
};

FailureAdvice adviceFor(const std::vector<odbc::DiagnosticRecord>& records);

// The line added after the driver's words: Chinese, then English; empty for None.
std::string_view adviceText(FailureAdvice advice);

// The error with the advice's line after the driver's words (unchanged for None).
DbError withAdvice(const DbError& error, FailureAdvice advice);

// By the most specific record: Microsoft's drivers add a "Login timeout expired" (HYT00)
// beside the record of a refused connection or an unknown host, so HYT00 means a time-out
// only where nothing says more. A driver that refuses old releases says so in its own words
// alone (08001, no number), which only such a driver's records are read as.
LogInFailureKind classifyLogInFailure(const std::vector<odbc::DiagnosticRecord>& records,
                                      bool driverRefusesOldReleases = false);

// Another driver is tried only where this one never spoke with the server or would not serve
// its release: after any other failure a weaker driver would merely repeat the log-on with
// less protection.
bool nextDriverMayTry(LogInFailureKind kind);

// The driver's own texts never quote the connection string, but should one ever do so,
// the password must not reach the user's screen or a log from there: every copy of it
// in the error's text becomes the masked string.
DbError withoutConnectionString(const DbError& error, const std::string& connectionString,
                                const std::string& masked);

}  // namespace famenu
