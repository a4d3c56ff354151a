/*
 * Builds the Engine on a shared EngineState. The constructor makes sure an msdb database exists.
 * Each session it opens counts itself as a user of its initial database, and runScript feeds a
 * script batch by batch through one temporary session in master. The state is held by shared_ptr,
 * so the engine and its sessions reach the same databases and the same lock.
 */
#include "engine/engine.h"
#include "sqlite/sqlite_engine_session.h"
#include "sqlite/sqlite_engine_state.h"
#include "tsql/tsql_errors.h"
#include "tsql/tsql_script.h"

namespace standin {
namespace {

// The server's backup history, with the columns a client reads to find its backup files.
constexpr std::string_view kMsdbScript = R"(CREATE DATABASE msdb
GO
USE msdb
CREATE TABLE backupmediafamily (media_set_id int NOT NULL, family_sequence_number tinyint NOT NULL,
  physical_device_name nvarchar(260) NULL, device_type tinyint NULL)
CREATE TABLE backupset (backup_set_id int NOT NULL, media_set_id int NOT NULL, position int NULL,
  name nvarchar(128) NULL, database_name nvarchar(128) NULL, backup_start_date datetime NULL,
  backup_finish_date datetime NULL, type char(1) NULL, is_copy_only bit NULL,
  has_backup_checksums bit NULL, backup_size bigint NULL)
)";

class SqliteEngine final : public Engine {
public:
    explicit SqliteEngine(const std::filesystem::path& dataDirectory)
        : state_(std::make_shared<EngineState>(dataDirectory))
    {
        // A data directory that already holds msdb keeps its tables, and only a state without it
        // runs the script. A failing batch there stops construction.
        if (!state_->findDatabase("msdb")) {
            if (const auto error = runScript(kMsdbScript))
                throw TsqlError(*error);
        }
    }

    // Throws TsqlError (911) for an unknown database.
    std::unique_ptr<Session> openSession(std::string_view initialDatabase) override
    {
        // The lookup and the user count happen under one lock, so a DROP DATABASE from another
        // session, which takes the same mutex, cannot remove the database between them.
        auto guard = state_->lock();
        const auto database = state_->findDatabase(initialDatabase);
        if (!database)
            throw TsqlError(unknownDatabase(initialDatabase));
        // Once counted as a user, the session makes DROP DATABASE refuse this database and RESTORE
        // refuse exclusive access. The session's destructor undoes the count.
        state_->enter(*database);
        return std::make_unique<SqliteSession>(state_, *database);
    }

    std::optional<ServerMessage> runScript(std::string_view scriptUtf8) override
    {
        // The first failing batch ends the script and later batches are skipped. The temporary
        // session is destroyed on return and leaves whichever database the script last switched
        // to.
        const auto session = openSession("master");
        for (const std::string& batch : splitBatches(scriptUtf8)) {
            BatchResult result = session->execute(batch);
            if (result.error)
                return result.error;
        }
        return std::nullopt;
    }

    std::size_t waitingSessions() const override { return state_->waitingSessions(); }

private:
    // Shared with the sessions, which may outlive the engine object.
    std::shared_ptr<EngineState> state_;
};

}  // namespace

std::unique_ptr<Engine> makeSqliteEngine(const std::filesystem::path& dataDirectory)
{
    return std::make_unique<SqliteEngine>(dataDirectory);
}

}  // namespace standin
