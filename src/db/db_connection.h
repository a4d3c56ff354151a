#pragma once
// A database connection and the operations used on it.
#include "db/result_set.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace famenu {

struct ConnectionSettings {
    std::string server;  // as the user typed it: "(local)", "host,port", "host\\inst", "tcp:host"
    std::string user;
    std::string password;
    std::string database;  // "master" when the connection is opened
};

// Why a log-on to another machine might send the password merely obfuscated.
enum class EncryptionDoubt {
    CannotEncrypt,  // the server offers no TLS, or only one older than current clients speak
    CannotConfirm,  // the server could not be asked (a driver that cannot insist is next)
};

// Asked, with the server as the user typed it, before a log-on to another machine whose
// encryption is in doubt: true lets the password cross the network merely obfuscated. An
// empty function answers No.
using ObfuscatedLogOnConsent = std::function<bool(std::string_view server, EncryptionDoubt doubt)>;

// The user answered No: nothing of the log-in was sent.
class LogOnDeclined : public std::runtime_error {
public:
    LogOnDeclined() : std::runtime_error("log-on declined: the server cannot encrypt") {}
};

// A message the server sent while a statement ran: its number and its text as the driver
// gives it (with the driver's bracketed prefixes).
struct ServerNotice {
    int number = 0;
    std::string text;
};
using NoticeHandler = std::function<void(const ServerNotice&)>;

class DbConnection {
public:
    static constexpr int kDefaultTimeoutSeconds = 3600;  // the connection's own reads
    static constexpr int kNoTimeout = 0;
    // An unreachable server must not freeze the window for minutes.
    static constexpr int kLoginTimeoutSeconds = 15;

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // The installed drivers in turn, the next only where one could not load or reach the
    // server, the whole connection encrypted where the server can (log_on.h). Throws DbError,
    // or LogOnDeclined when consent says No. Login time-out 15 s.
    void open(const ConnectionSettings& settings, const ObfuscatedLogOnConsent& consent = {});
    bool isOpen() const;
    // After a failed statement: the driver says the link to the server is gone, so no later
    // statement can succeed. False while the link holds, and when the connection is closed.
    bool linkLost() const;
    void close();  // only when open; never throws for a closed connection

    // Makes name the default database of the open connection. Throws DbError.
    void setDefaultDatabase(std::string_view name);

    // A query whose whole result comes back at once. Throws DbError.
    ResultSet query(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // A statement that returns no rows; the count of affected rows is not used. Throws DbError.
    void execute(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // A statement that takes long and says how far it is (BACKUP ... WITH STATS): no time-out,
    // and each message handed to onNotice as it arrives, on the calling thread. Throws DbError,
    // with SQLSTATE HY008 when cancel() ended it.
    void executeReporting(std::string_view sql, const NoticeHandler& onNotice);
    // Ends what executeReporting runs now; from any thread. Nothing happens when none runs.
    void cancel();
    // The major version of the server logged on to (8: SQL Server 2000). Throws DbError.
    int serverMajorVersion() const;

    // Explicit transactions on this connection (autocommit off until commit or rollback).
    void beginTransaction();
    void commit();
    void rollback();  // never throws

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Rolls back on destruction unless committed.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void commit();

private:
    DbConnection& connection_;
    bool open_ = true;
};

}  // namespace famenu
