#pragma once
// What the engine's sessions share: the databases by name, which session uses which,
// and the lock that serialises all work. A session inside a transaction owns the
// engine until it ends the transaction; the others wait for it.
#include "engine/engine.h"
#include "sqlite/sqlite_engine_database.h"
#include "tsql/tsql_catalog.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace standin {

class EngineState final : public Catalog {
public:
    // directory empty: every database in memory. Otherwise the *.sqlite files there are
    // the databases; master is created when missing.
    explicit EngineState(std::filesystem::path directory);

    std::optional<std::string> findDatabase(std::string_view name) const override;
    std::optional<TableInfo> findTable(const std::string& database, std::string_view table) const override;

    // nullptr for an unknown name.
    SqliteDatabase* database(std::string_view name);
    // Both throw TsqlError (1801, 5170 / 3701, 3702, 3708).
    void createDatabase(const std::string& name);
    void dropDatabase(std::string_view name);

    // A session's current database is in use and cannot be dropped.
    void enter(std::string_view database);
    void leave(std::string_view database);
    int users(std::string_view database) const;

    // For work on data: waits while another session owns the engine.
    std::unique_lock<std::mutex> acquire(const Session* session);
    std::size_t waitingSessions() const;
    // For work on the session's own state only (its current database, its end).
    std::unique_lock<std::mutex> lock();
    // With the lock held.
    void claim(const Session* session);
    void release(const Session* session);

private:
    std::filesystem::path fileFor(const std::string& name) const;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    const Session* owner_ = nullptr;
    std::size_t waiting_ = 0;
    std::filesystem::path directory_;
    std::map<std::string, std::unique_ptr<SqliteDatabase>> databases_;  // by folded name
    std::map<std::string, int> users_;                                  // by folded name
};

}  // namespace standin
