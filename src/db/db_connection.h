#pragma once
// The one database connection of the program and the operations used on it.
#include "db/result_set.h"

#include <memory>
#include <string>
#include <string_view>

namespace famenu {

struct ConnectionSettings {
    std::string server;  // as the user typed it: "(local)", "host,port", "host\\inst", "tcp:host"
    std::string user;
    std::string password;
    std::string database;  // "master" when the connection is opened
};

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

    // Throws DbError. Login time-out 15 s.
    void open(const ConnectionSettings& settings);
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

// The process-wide connection: created (closed) on first use, released by releaseDbConnection.
DbConnection& dbConnection();
bool dbConnectionExists();
void releaseDbConnection();

}  // namespace famenu
