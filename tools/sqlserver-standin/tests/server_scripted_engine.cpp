/*
 * Answers each batch from a table keyed by its exact SQL text, filled in by answer(), and records
 * every begin, commit and rollback in one list shared by all sessions. Each session keeps a
 * reference to the engine and takes the engine mutex before it touches the table, the database set
 * or the log. The lock matters because sessions run on server threads while the test is reading
 * the log.
 */
#include "server_scripted_engine.h"

#include <stdexcept>

namespace standin::test {

class ScriptedSession : public Session {
public:
    ScriptedSession(ScriptedEngine& engine, std::string_view database) : engine_(engine), database_(database)
    {
    }

    const std::string& currentDatabase() const override { return database_; }

    BatchResult execute(std::string_view sql) override
    {
        const std::lock_guard lock(engine_.mutex_);
        // The lookup uses the exact text, and the transparent std::less<> lets a string_view
        // search the map without building a std::string. A match hands back a copy of the stored
        // result.
        if (const auto found = engine_.answers_.find(sql); found != engine_.answers_.end())
            return found->second;
        BatchResult result;
        // Any text that was never scripted fails the way a missing table does: error 208 at
        // severity 16, with the batch text as the object name.
        result.error = ServerMessage{208, 1, 16, "Invalid object name '" + std::string(sql) + "'."};
        return result;
    }

    std::optional<ServerMessage> useDatabase(std::string_view name) override
    {
        const std::lock_guard lock(engine_.mutex_);
        // The engine's set accepts only master and other. On failure the session keeps its current
        // database.
        if (!engine_.databases_.contains(name))
            return ServerMessage{911, 1, 16,
                                 "Database '" + std::string(name) +
                                     "' does not exist. Make sure that the name is entered correctly."};
        database_ = name;
        return std::nullopt;
    }

    void beginTransaction() override { record("begin", true); }
    void commit() override { record("commit", false); }
    void rollback() override { record("rollback", false); }
    bool inTransaction() const override { return inTransaction_; }
    std::vector<std::uint8_t> imageOf(std::string_view) override
    {
        throw std::runtime_error("the scripted engine keeps no databases");
    }
    void restore(std::string_view, const std::vector<std::uint8_t>&) override
    {
        throw std::runtime_error("the scripted engine keeps no databases");
    }

private:
    // The log is shared, so this runs under the engine mutex. The per-session flag follows the
    // last call: it is true only after begin.
    void record(const char* call, bool open)
    {
        const std::lock_guard lock(engine_.mutex_);
        engine_.transactionCalls_.emplace_back(call);
        inTransaction_ = open;
    }

    ScriptedEngine& engine_;
    std::string database_;
    bool inTransaction_ = false;
};

void ScriptedEngine::answer(const std::string& sql, BatchResult result)
{
    const std::lock_guard lock(mutex_);
    // A later answer for the same text replaces the earlier one.
    answers_[sql] = std::move(result);
}

std::vector<std::string> ScriptedEngine::transactionCalls() const
{
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the test can read it while server threads append.
    return transactionCalls_;
}

std::unique_ptr<Session> ScriptedEngine::openSession(std::string_view initialDatabase)
{
    // The session holds a reference to this engine, so the engine must outlive every session it
    // opens.
    return std::make_unique<ScriptedSession>(*this, initialDatabase);
}

}  // namespace standin::test
