/*
 * Carries one client's statements into the shared state. execute takes the state's mutex through
 * acquire, which also waits while another session holds an open transaction, then parses the batch
 * and runs each statement. Database-level statements act on EngineState directly, while table
 * statements go through the Translator to SqliteDatabase::run. A transaction is a flag plus the
 * list of databases begun so far: runOn begins each database on first use, and endTransaction
 * commits or rolls them all back and gives up the state's ownership.
 */
#include "sqlite/sqlite_engine_session.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_parser.h"
#include "tsql/tsql_types.h"

#include <algorithm>
#include <variant>

namespace standin {
namespace {

// The overload set for std::visit, one lambda per statement kind.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

SqliteSession::SqliteSession(std::shared_ptr<EngineState> state, std::string database)
    : state_(std::move(state)), current_(std::move(database))
{
}

SqliteSession::~SqliteSession()
{
    // lock does not wait for another session's transaction to end, so the destructor takes the
    // mutex at once.
    auto guard = state_->lock();
    if (inTransaction_)
        endTransaction(false);
    state_->leave(current_);
}

BatchResult SqliteSession::execute(std::string_view sqlUtf8)
{
    auto guard = state_->acquire(this);
    BatchResult result;
    // The first error stops the batch. Statements already run keep their results, and their
    // effects stay unless a transaction later rolls them back.
    try {
        for (const Statement& statement : parseBatch(sqlUtf8))
            run(statement, result);
    } catch (const TsqlError& error) {
        result.error = error.message();
    } catch (const std::exception& error) {
        // Any other exception, e.g. a std::runtime_error when a database file cannot be opened,
        // becomes error 50000 with its text.
        result.error = serverError(50000, 16, std::string("The stand-in failed: ") + error.what());
    }
    return result;
}

void SqliteSession::run(const Statement& statement, BatchResult& result)
{
    std::visit(Overloaded{
                   [&](const UseStatement& use) {
                       if (auto error = switchTo(use.name))
                           throw TsqlError(*error);
                       // databaseChangedTo carries the new current database as stored, which may
                       // differ in case from the USE.
                       result.databaseChangedTo = current_;
                       result.infos.push_back(
                           serverError(5701, 0, "Changed database context to '" + current_ + "'."));
                       // Each branch adds exactly one entry to statements, empty for statements
                       // that return nothing.
                       result.statements.emplace_back();
                   },
                   [&](const CreateDatabaseStatement& create) {
                       // Statements that change the set of databases are refused inside a
                       // transaction.
                       if (inTransaction_)
                           throw TsqlError(notAllowedInTransaction("CREATE DATABASE"));
                       state_->createDatabase(create.name);
                       result.statements.emplace_back();
                   },
                   [&](const DropDatabaseStatement& drop) {
                       if (inTransaction_)
                           throw TsqlError(notAllowedInTransaction("DROP DATABASE"));
                       state_->dropDatabase(drop.name);
                       result.statements.emplace_back();
                   },
                   [&](const SetOptionStatement&) { result.statements.emplace_back(); },
                   [&](const IfDatabaseStatement& guard) {
                       // The guarded statement runs when the database's existence matches
                       // runWhenExists. For example, with runWhenExists false and no such
                       // database, the statement runs.
                       if (state_->findDatabase(guard.database).has_value() == guard.runWhenExists)
                           run(*guard.then, result);
                       else
                           result.statements.emplace_back();
                   },
                   [&](const auto& tableStatement) {
                       // Every remaining node is a table statement. The Translator reads the
                       // catalog through the state, and the SQLite statement it yields names its
                       // target database, which need not be the current one.
                       const Translator translator(*state_, current_);
                       result.statements.push_back(runOn(translator(tableStatement)));
                   },
               },
               statement.node);
}

StatementResult SqliteSession::runOn(const SqliteStatement& statement)
{
    SqliteDatabase* database = state_->database(statement.database);
    if (database == nullptr)
        throw TsqlError(unknownDatabase(statement.database));
    // The first statement to touch a database inside a transaction begins it there. Later ones
    // find its stored name already in begun_.
    if (inTransaction_ && std::find(begun_.begin(), begun_.end(), database->name()) == begun_.end()) {
        database->begin();
        begun_.push_back(database->name());
    }
    return database->run(statement);
}

std::optional<ServerMessage> SqliteSession::useDatabase(std::string_view name)
{
    auto guard = state_->lock();
    return switchTo(name);
}

std::optional<ServerMessage> SqliteSession::switchTo(std::string_view name)
{
    // An unknown name changes nothing and returns the unknown-database message.
    const auto database = state_->findDatabase(name);
    if (!database)
        return unknownDatabase(name);
    // The user count moves from the old database to the new one, so DROP and RESTORE see this
    // session only where it now stands.
    state_->leave(current_);
    state_->enter(*database);
    current_ = *database;
    return std::nullopt;
}

std::vector<std::uint8_t> SqliteSession::imageOf(std::string_view database)
{
    auto guard = state_->acquire(this);
    SqliteDatabase* found = state_->database(database);
    if (found == nullptr)
        throw TsqlError(unknownDatabase(database));
    return found->image();
}

void SqliteSession::restore(std::string_view database, const std::vector<std::uint8_t>& image)
{
    auto guard = state_->acquire(this);
    if (!state_->findDatabase(database))
        state_->createDatabase(std::string(database));
    // Looked up again to get the stored spelling, which may differ in case from the argument.
    const std::string name = *state_->findDatabase(database);
    // This session may stand in it only when nobody else does.
    if (state_->users(name) > (equalsIgnoringCase(current_, name) ? 1 : 0)) {
        throw TsqlError(
            serverError(3101, 16, "Exclusive access could not be obtained because the database is in use."));
    }
    state_->database(name)->replaceWith(image);
}

void SqliteSession::beginTransaction()
{
    auto guard = state_->acquire(this);
    // After claim, every other session blocks in acquire until endTransaction releases the state.
    inTransaction_ = true;
    state_->claim(this);
}

void SqliteSession::commit()
{
    auto guard = state_->acquire(this);
    if (inTransaction_)
        endTransaction(true);
}

void SqliteSession::rollback()
{
    auto guard = state_->acquire(this);
    if (inTransaction_)
        endTransaction(false);
}

void SqliteSession::endTransaction(bool keep)
{
    for (const std::string& name : begun_) {
        SqliteDatabase* database = state_->database(name);
        // A database no longer known is skipped.
        if (database == nullptr)
            continue;
        if (!keep) {
            database->rollback();
            continue;
        }
        try {
            database->commit();
        } catch (const TsqlError&) {
            // What SQLite could not commit must not stay open for the next transaction.
            database->rollback();
        }
    }
    // The transaction ends whether or not each commit succeeded. release wakes the sessions
    // waiting in acquire.
    begun_.clear();
    inTransaction_ = false;
    state_->release(this);
}

}  // namespace standin
