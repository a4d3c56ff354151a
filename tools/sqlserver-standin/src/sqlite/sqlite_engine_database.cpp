/*
 * Wraps one SQLite connection as a SQL Server database. Statements already translated to SQLite
 * SQL go through run, which turns rows into SqlValues by the declared column types and turns
 * SQLite failures into TsqlErrors. Errors raised inside the registered T-SQL functions are kept in
 * raised_ and take precedence over SQLite's own message. image and replaceWith carry the whole
 * database out and back in for BACKUP and RESTORE, and begin, commit and rollback are plain SQL
 * statements on the connection.
 */
#include "sqlite/sqlite_engine_database.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_sqlite_functions.h"
#include "tsql/tsql_types.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace standin {
namespace {

// The deleter finalizes a prepared statement on every exit path, including the throws from fail.
struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using PreparedStatement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

std::string_view columnText(sqlite3_stmt* statement, int column)
{
    // A null text pointer becomes an empty view. The view points into the statement's buffer and
    // is valid only until the next step or finalize, so callers copy it into a std::string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string_view{}
               : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The value as the column's SQL Server type delivers it.
SqlValue readValue(sqlite3_stmt* statement, int column, SqlType type)
{
    // SQLite's stored class is reconciled with the declared type. An integer in a float column
    // comes back as a double, e.g. 3 as 3.0. A real in any other type isNumberType accepts is
    // truncated to int64, e.g. 2.75 as 2. Text and blobs come back as a string.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
            if (type == SqlType::Float)
                return sqlite3_column_double(statement, column);
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            if (isNumberType(type) && type != SqlType::Float)
                return static_cast<std::int64_t>(sqlite3_column_double(statement, column));
            return sqlite3_column_double(statement, column);
        default:
            return std::string(columnText(statement, column));
    }
}

}  // namespace

SqliteDatabase::SqliteDatabase(std::string name, std::filesystem::path file)
    : name_(std::move(name)), file_(std::move(file))
{
    // An empty path opens a private in-memory database, separate from every other SqliteDatabase.
    const std::string location = file_.empty() ? ":memory:" : file_.string();
    if (sqlite3_open_v2(location.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must be
        // closed. A null handle means SQLite could not allocate one.
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open database '" + location + "': " + reason);
    }
    // The functions keep the address of raised_ to report a T-SQL error that fail later rethrows,
    // so this object must stay where it is while the connection is open. EngineState holds it
    // through a unique_ptr.
    registerTsqlFunctions(db_, &raised_);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(db_);
}

// Tables are matched without case. The name returned is the one stored, so the second query uses
// its exact spelling.
std::optional<TableInfo> SqliteDatabase::findTable(std::string_view table) const
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                       &raw, nullptr);
    PreparedStatement lookup(raw);
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return std::nullopt;
    TableInfo info{name_, std::string(columnText(raw, 0)), {}};

    // Columns come back in declaration order. A declared type that parseDeclaredType cannot read
    // is treated as nvarchar(4000), and notnull 0 makes the column nullable.
    sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1) ORDER BY cid", -1,
                       &raw, nullptr);
    PreparedStatement columns(raw);
    sqlite3_bind_text(raw, 1, info.name.c_str(), static_cast<int>(info.name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const TypeInfo type =
            parseDeclaredType(columnText(raw, 1)).value_or(TypeInfo{SqlType::NVarChar, 4000});
        info.columns.push_back(ColumnInfo{std::string(columnText(raw, 0)), type.type, type.length,
                                          sqlite3_column_int(raw, 2) == 0});
    }
    return info;
}

StatementResult SqliteDatabase::run(const SqliteStatement& statement)
{
    // Cleared first, so an error from an earlier statement is not reported for this one.
    raised_.reset();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, statement.sql.c_str(), static_cast<int>(statement.sql.size()), &raw,
                           nullptr) != SQLITE_OK)
        fail(statement.verb);
    PreparedStatement prepared(raw);

    StatementResult result;
    result.columns = statement.columns;
    // Only statements that return rows carry columns. For the others the width is 0, and stepping
    // just runs the statement until DONE.
    const std::size_t width = statement.columns ? statement.columns->size() : 0;
    for (;;) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            fail(statement.verb);
        std::vector<SqlValue> row;
        for (std::size_t i = 0; i < width; ++i)
            row.push_back(readValue(raw, static_cast<int>(i), (*statement.columns)[i].type));
        result.rows.push_back(std::move(row));
    }
    // For a query, rowCount is the number of rows read. For a change statement that counts, it is
    // SQLite's change count for this statement. Otherwise it keeps StatementResult's default.
    if (statement.columns)
        result.rowCount = static_cast<std::int64_t>(result.rows.size());
    else if (statement.countsChanges)
        result.rowCount = sqlite3_changes64(db_);
    return result;
}

void SqliteDatabase::fail(std::string_view verb)
{
    // A conversion error raised inside a function call is reported in place of SQLite's message.
    if (raised_)
        throw TsqlError(*raised_);
    const std::string reason = sqlite3_errmsg(db_);
    // For example, "NOT NULL constraint failed: Orders.customer" in a database named shop gives
    // column 'customer' and table 'shop.dbo.Orders', with verb ending the message, as in "INSERT
    // fails.".
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_NOTNULL) {
        // "NOT NULL constraint failed: TABLE.column"
        const auto names = reason.substr(reason.find(": ") + 2);
        const auto dot = names.rfind('.');
        throw TsqlError(serverError(515, 16,
                                    "Cannot insert the value NULL into column '" + names.substr(dot + 1) +
                                        "', table '" + name_ + ".dbo." + names.substr(0, dot) +
                                        "'; column does not allow nulls. " + std::string(verb) + " fails.",
                                    2));
    }
    // Every other failure becomes error 50000 carrying SQLite's message.
    throw TsqlError(serverError(50000, 16, "The stand-in's storage failed: " + reason));
}

std::vector<std::uint8_t> SqliteDatabase::image()
{
    sqlite3_int64 size = 0;
    // Flag 0 makes SQLite return a fresh copy, which the caller owns and frees with sqlite3_free
    // below.
    unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
    if (bytes == nullptr)
        fail("BACKUP");
    std::vector<std::uint8_t> out(bytes, bytes + size);
    sqlite3_free(bytes);
    return out;
}

void SqliteDatabase::replaceWith(const std::vector<std::uint8_t>& image)
{
    // The image is opened on its own, then copied page by page into this database, so that
    // a database kept in a file stays in its file.
    sqlite3* source = nullptr;
    sqlite3_open(":memory:", &source);
    // With FREEONCLOSE, sqlite3_deserialize takes ownership of memory from sqlite3_malloc64, so
    // the image is copied into such a buffer instead of being passed directly.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::copy(image.begin(), image.end(), copy);
    const auto size = static_cast<sqlite3_int64>(image.size());
    const int loaded = sqlite3_deserialize(source, "main", copy, size, size,
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    // A step of -1 copies every page at once. The backup replaces this connection's content in
    // place, so its file and registered functions stay as they are.
    sqlite3_backup* backup = loaded == SQLITE_OK ? sqlite3_backup_init(db_, "main", source, "main") : nullptr;
    const bool copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    // finish and close also run when loading or copying failed, and finish accepts a null handle.
    sqlite3_backup_finish(backup);
    sqlite3_close(source);
    if (!copied)
        fail("RESTORE");
}

// Like run, this clears raised_ first. An empty verb is passed because these are transaction
// commands, not table statements.
void SqliteDatabase::exec(const char* sql)
{
    raised_.reset();
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("");
}

void SqliteDatabase::begin()
{
    exec("BEGIN");
}

void SqliteDatabase::commit()
{
    exec("COMMIT");
}

// A nonzero autocommit means no transaction is open, and a ROLLBACK then would itself fail.
void SqliteDatabase::rollback()
{
    // SQLite may already have rolled back after a failure of its own.
    if (sqlite3_get_autocommit(db_) == 0)
        exec("ROLLBACK");
}

}  // namespace standin
