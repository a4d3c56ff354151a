#pragma once
// An engine that answers batches from a table, for tests of what the server puts on the
// wire: exact columns and values, and a record of the transaction calls.
#include "engine/engine.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace standin::test {

class ScriptedEngine : public Engine {
public:
    // Unknown batches fail with 208.
    void answer(const std::string& sql, BatchResult result);
    // "begin", "commit" and "rollback" as sessions received them.
    std::vector<std::string> transactionCalls() const;

    std::unique_ptr<Session> openSession(std::string_view initialDatabase) override;
    std::optional<ServerMessage> runScript(std::string_view) override { return std::nullopt; }
    std::size_t waitingSessions() const override { return 0; }

private:
    friend class ScriptedSession;
    mutable std::mutex mutex_;
    std::map<std::string, BatchResult, std::less<>> answers_;
    std::set<std::string, std::less<>> databases_ = {"master", "other"};
    std::vector<std::string> transactionCalls_;
};

}  // namespace standin::test
