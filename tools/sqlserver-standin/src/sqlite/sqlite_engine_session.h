#pragma once
// One client connection: its current database and its transaction. A transaction
// begins each database it touches on first use and ends them all together.
#include "engine/engine.h"
#include "sqlite/sqlite_engine_state.h"
#include "tsql/tsql_ast.h"
#include "tsql/tsql_translator.h"

#include <memory>
#include <string>
#include <vector>

namespace standin {

class SqliteSession final : public Session {
public:
    // database: a name the state knows, as created.
    SqliteSession(std::shared_ptr<EngineState> state, std::string database);
    ~SqliteSession() override;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    const std::string& currentDatabase() const override { return current_; }
    BatchResult execute(std::string_view sqlUtf8) override;
    std::optional<ServerMessage> useDatabase(std::string_view name) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    std::vector<std::uint8_t> imageOf(std::string_view database) override;
    void restore(std::string_view database, const std::vector<std::uint8_t>& image) override;

private:
    // All with the state's lock held.
    void run(const Statement& statement, BatchResult& result);
    StatementResult runOn(const SqliteStatement& statement);
    std::optional<ServerMessage> switchTo(std::string_view name);
    void endTransaction(bool keep);

    std::shared_ptr<EngineState> state_;
    std::string current_;
    bool inTransaction_ = false;
    std::vector<std::string> begun_;  // databases begun in the open transaction
};

}  // namespace standin
