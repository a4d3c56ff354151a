#pragma once
// One SQL Server database: a SQLite connection, in memory or on a file, with the
// engine's functions registered. Its catalog is its own schema: the SQL Server
// column types are the declared types of the SQLite columns.
#include "tsql/tsql_catalog.h"
#include "tsql/tsql_translator.h"

#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class SqliteDatabase {
public:
    // file empty: in memory. Throws std::runtime_error when SQLite cannot open it.
    SqliteDatabase(std::string name, std::filesystem::path file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }

    std::optional<TableInfo> findTable(std::string_view table) const;

    // Throws TsqlError: the error a conversion raised, 515 for a NULL into a NOT NULL column.
    StatementResult run(const SqliteStatement& statement);

    // The whole database as a SQLite image, and the database replaced by one.
    std::vector<std::uint8_t> image();
    void replaceWith(const std::vector<std::uint8_t>& image);

    void begin();
    void commit();  // throws TsqlError when SQLite cannot commit
    void rollback();

private:
    void exec(const char* sql);
    [[noreturn]] void fail(std::string_view verb);

    std::string name_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::optional<ServerMessage> raised_;
};

}  // namespace standin
