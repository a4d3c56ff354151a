#pragma once
// A database connection and the operations used on it.
#include "db/connection_settings.h"
#include "db/result_set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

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

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // The installed drivers in turn, the next only where one could not load or reach the
    // server, the whole connection encrypted where the server can (log_on.h). Throws DbError,
    // or LogOnDeclined when consent says No. Login time-out 15 s (kLoginTimeoutSeconds).
    void open(const ConnectionSettings& settings, const ObfuscatedLogOnConsent& consent = {});
    bool isOpen() const;
    // The server as the last open was given it; kept after close.
    const std::string& server() const;
    // After a failed statement: the driver says the link to the server is gone, so no later
    // statement can succeed. False while the link holds, and when the connection is closed.
    bool linkLost() const;
    void close();  // only when open; never throws for a closed connection

    // Makes name the default database of the open connection. Throws DbError.
    void setDefaultDatabase(std::string_view name);

    // A query whose whole result comes back at once. Throws DbError.
    ResultSet query(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // A batch of queries in one round trip: every result that has columns, in order. Throws DbError.
    std::vector<ResultSet> queryEach(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // A statement that returns no rows; the count of affected rows is not used. Throws DbError.
    void execute(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // The same, for a statement whose count of affected rows matters: that count. Throws DbError.
    std::int64_t executeCounting(std::string_view sql, int timeoutSeconds = kDefaultTimeoutSeconds);
    // A statement that takes long and says how far it is (BACKUP ... WITH STATS): no time-out,
    // and each message handed to onNotice as it arrives, on the calling thread. Throws DbError,
    // with SQLSTATE HY008 when cancel() ended it or came before it. A failing statement's
    // messages go to onNotice too, before the throw: their numbers say what failed.
    void executeReporting(std::string_view sql, const NoticeHandler& onNotice);
    // Ends what executeReporting runs now, and makes every later executeReporting fail at once
    // until forgetCancel(); from any thread. A cancel between two statements is not lost.
    void cancel();
    void forgetCancel();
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
