/*
 * Holds every database of the engine under a case-folded name, with a count of the sessions
 * standing in each and one mutex that all sessions share. With a data directory, each .sqlite file
 * found there at start becomes a database named by its stem, and new databases get a file of their
 * own; without one, every database lives in memory. acquire adds a transaction owner on top of the
 * mutex: once a session claims the state, others wait there until it releases, while lock takes
 * only the mutex.
 */
#include "sqlite/sqlite_engine_state.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_types.h"

#include <algorithm>
#include <vector>

namespace standin {
namespace {

constexpr std::string_view kMaster = "master";
constexpr std::string_view kFileExtension = ".sqlite";

}  // namespace

EngineState::EngineState(std::filesystem::path directory) : directory_(std::move(directory))
{
    if (!directory_.empty()) {
        std::filesystem::create_directories(directory_);
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            if (entry.is_regular_file() && entry.path().extension() == kFileExtension)
                files.push_back(entry.path());
        // Sorting makes the choice deterministic when two files fold to one name, e.g. Shop.sqlite
        // and shop.sqlite: try_emplace keeps the first in sorted order.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string name = file.stem().string();
            databases_.try_emplace(foldCase(name), std::make_unique<SqliteDatabase>(name, file));
        }
    }
    // master always exists, created here if the directory had no file for it.
    if (!databases_.contains(std::string(kMaster)))
        createDatabase(std::string(kMaster));
}

std::optional<std::string> EngineState::findDatabase(std::string_view name) const
{
    const auto found = databases_.find(foldCase(name));
    if (found == databases_.end())
        return std::nullopt;
    // The stored spelling is returned, so callers pass one canonical name on.
    return found->second->name();
}

std::optional<TableInfo> EngineState::findTable(const std::string& database, std::string_view table) const
{
    const auto found = databases_.find(foldCase(database));
    if (found == databases_.end())
        return std::nullopt;
    return found->second->findTable(table);
}

SqliteDatabase* EngineState::database(std::string_view name)
{
    const auto found = databases_.find(foldCase(name));
    return found == databases_.end() ? nullptr : found->second.get();
}

std::filesystem::path EngineState::fileFor(const std::string& name) const
{
    // For example, directory data and name Shop give data/Shop.sqlite. Without a directory the
    // path is empty, which SqliteDatabase opens in memory.
    return directory_.empty() ? std::filesystem::path{} : directory_ / (name + std::string(kFileExtension));
}

void EngineState::createDatabase(const std::string& name)
{
    // The duplicate check ignores case, so Shop and shop clash.
    if (databases_.contains(foldCase(name))) {
        throw TsqlError(serverError(
            1801, 16, "Database '" + name + "' already exists. Choose a different database name."));
    }
    const auto file = fileFor(name);
    // The name becomes a file name: it must not leave the data directory.
    const bool unusable = name.empty() || name == "." || name == ".." ||
                          name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
    // A file already on disk that was not loaded at start is refused rather than taken over.
    if (unusable || (!file.empty() && std::filesystem::exists(file))) {
        throw TsqlError(
            serverError(5170, 16,
                        "Cannot create file '" + (file.empty() ? name : file.string()) +
                            "' because it already exists or its name is not usable. Change the file "
                            "path or the file name, and retry the operation."));
    }
    databases_.emplace(foldCase(name), std::make_unique<SqliteDatabase>(name, file));
}

void EngineState::dropDatabase(std::string_view name)
{
    const auto found = databases_.find(foldCase(name));
    if (found == databases_.end()) {
        throw TsqlError(serverError(3701, 11,
                                    "Cannot drop the database '" + std::string(name) +
                                        "', because it does not exist or you do not have permission."));
    }
    const std::string canonical = found->second->name();
    if (found->first == kMaster) {
        throw TsqlError(serverError(
            3708, 16, "Cannot drop the database '" + canonical + "' because it is a system database."));
    }
    // Any session standing in the database blocks the drop.
    if (users_[found->first] > 0) {
        throw TsqlError(serverError(
            3702, 16, "Cannot drop database \"" + canonical + "\" because it is currently in use."));
    }
    const auto file = found->second->file();
    // Erasing destroys the SqliteDatabase, closing its connection, before its file and SQLite's
    // journal beside it are removed.
    databases_.erase(found);
    if (!file.empty()) {
        std::filesystem::remove(file);
        std::filesystem::remove(file.string() + "-journal");
    }
}

void EngineState::enter(std::string_view database)
{
    // Counts are keyed by folded name, so every spelling of one database shares a count.
    ++users_[foldCase(database)];
}

void EngineState::leave(std::string_view database)
{
    --users_[foldCase(database)];
}

int EngineState::users(std::string_view database) const
{
    const auto found = users_.find(foldCase(database));
    return found == users_.end() ? 0 : found->second;
}

std::unique_lock<std::mutex> EngineState::acquire(const Session* session)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // The state is free when no transaction is claimed or this session holds it, so the owner's
    // own calls never block.
    const auto free = [&] { return owner_ == nullptr || owner_ == session; };
    if (!free()) {
        ++waiting_;
        // The wait releases the mutex while blocked and rechecks free after each wakeup.
        released_.wait(guard, free);
        --waiting_;
    }
    // The guard is returned still locked, and the caller holds the mutex until it goes out of
    // scope.
    return guard;
}

std::size_t EngineState::waitingSessions() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return waiting_;
}

std::unique_lock<std::mutex> EngineState::lock()
{
    return std::unique_lock<std::mutex>(mutex_);
}

void EngineState::claim(const Session* session)
{
    // The caller already holds the mutex, as beginTransaction does through acquire.
    owner_ = session;
}

void EngineState::release(const Session* session)
{
    // Only the owner can release, so a session that never claimed leaves the owner unchanged.
    if (owner_ == session) {
        owner_ = nullptr;
        released_.notify_all();
    }
}

}  // namespace standin
