#include "engine/engine.h"
#include "sqlite/sqlite_engine_session.h"
#include "sqlite/sqlite_engine_state.h"
#include "tsql/tsql_errors.h"
#include "tsql/tsql_script.h"

namespace standin {
namespace {

class SqliteEngine final : public Engine {
public:
    explicit SqliteEngine(const std::filesystem::path& dataDirectory)
        : state_(std::make_shared<EngineState>(dataDirectory))
    {
    }

    // Throws TsqlError (911) for an unknown database.
    std::unique_ptr<Session> openSession(std::string_view initialDatabase) override
    {
        auto guard = state_->lock();
        const auto database = state_->findDatabase(initialDatabase);
        if (!database)
            throw TsqlError(unknownDatabase(initialDatabase));
        state_->enter(*database);
        return std::make_unique<SqliteSession>(state_, *database);
    }

    std::optional<ServerMessage> runScript(std::string_view scriptUtf8) override
    {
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
