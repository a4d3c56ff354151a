#pragma once
// The SQL side of the stand-in: T-SQL batches as the tool and the sample scripts send
// them, run on SQLite (one SQLite database per SQL Server database). The TDS side
// (server/server.h) calls it and turns its results into tokens.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin {

enum class SqlType { Int, SmallInt, TinyInt, Bit, BigInt, Float, DateTime, Char, VarChar, NChar, NVarChar };

struct ColumnInfo {
    std::string name;  // may be empty
    SqlType type = SqlType::Int;
    int length = 0;  // characters, for the text types
    bool nullable = true;
};

// NULL, a whole number, a floating number, or text in UTF-8.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct ServerMessage {
    std::int32_t number = 0;
    std::uint8_t state = 1;
    std::uint8_t severity = 16;  // class; 10 and below is an informational message
    std::string text;
};

// One statement's outcome inside a batch.
struct StatementResult {
    std::optional<std::vector<ColumnInfo>> columns;  // set for statements that return rows
    std::vector<std::vector<SqlValue>> rows;
    std::optional<std::int64_t> rowCount;  // rows returned or affected; nullopt: no count
};

struct BatchResult {
    std::vector<StatementResult> statements;       // the statements that ran, in order
    std::vector<ServerMessage> infos;              // informational messages (e.g. 5701)
    std::optional<ServerMessage> error;            // the batch stopped here
    std::optional<std::string> databaseChangedTo;  // after USE
};

class Session {
public:
    virtual ~Session() = default;
    virtual const std::string& currentDatabase() const = 0;
    // Runs one batch (statements separated by ';' or new lines; no GO inside).
    virtual BatchResult execute(std::string_view sqlUtf8) = 0;
    // Switches the current database; error 911 for an unknown one.
    virtual std::optional<ServerMessage> useDatabase(std::string_view name) = 0;
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;  // also what a disconnect does with an open transaction
    virtual bool inTransaction() const = 0;

    // BACKUP: the database as it stands now, a SQLite image. TsqlError 911 for an unknown one.
    virtual std::vector<std::uint8_t> imageOf(std::string_view database) = 0;
    // RESTORE ... WITH REPLACE: the database becomes the image, created when missing.
    // TsqlError 3101 while another session uses it.
    virtual void restore(std::string_view database, const std::vector<std::uint8_t>& image) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    // Sessions may run on different threads; the engine serialises them.
    virtual std::unique_ptr<Session> openSession(std::string_view initialDatabase = "master") = 0;
    // Runs a script with GO separators (set-up data); returns the first error, if any.
    virtual std::optional<ServerMessage> runScript(std::string_view scriptUtf8) = 0;
    // How many sessions wait for another session's transaction to end.
    virtual std::size_t waitingSessions() const = 0;
};

// dataDirectory empty: every database lives in memory.
std::unique_ptr<Engine> makeSqliteEngine(const std::filesystem::path& dataDirectory = {});

}  // namespace standin
