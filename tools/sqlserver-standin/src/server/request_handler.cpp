/*
 * Turns one request into the token bytes sent back for it. runBatch first checks for the texts
 * answered here (the TDS 7.1 transaction batches, a lone USE and the type-info query) and passes
 * anything else to the session, then writes its messages, result sets and DONE tokens. Both entry
 * points catch any exception and answer it as error 50000, so a failing request still gets a
 * well-formed reply. Every TokenWriter is built with the handler's own copy of the version.
 */
#include "server/request_handler.h"

#include "tds/result_encoder.h"
#include "tds/tds_tokens.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

namespace standin {
namespace {

// `USE name` or `USE [name]` (with `]]` for `]`), alone in its batch.
const std::regex kUseStatement(R"(^\s*use\s+(?:\[((?:[^\]]|\]\])+)\]|([^\s;\[\]]+))\s*;?\s*$)",
                               std::regex::icase);
// Matches sp_datatype_info or sp_datatype_info_100 at the start of a batch, with optional EXEC and
// in any case; \b keeps longer names from matching.
const std::regex kTypeInfoQuery(R"(^\s*(exec\s+)?sp_datatype_info(_100)?\b)", std::regex::icase);

// Upper case with whitespace runs made single spaces: the 7.1 transaction batches are
// compared in this form.
std::string normalised(std::string_view sql)
{
    std::string out;
    bool space = false;
    for (const char c : sql) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Whitespace sets the flag only after something has been written, so leading and
            // trailing runs vanish: "  begin\r\n transaction\n" becomes "BEGIN TRANSACTION".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        // Upper-cases ASCII only, whatever the locale; other bytes, UTF-8 included, pass
        // unchanged.
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return out;
}

// An exact match after normalising, so any variation, such as an added semicolon, goes to the
// engine instead. The bool says whether a new transaction begins afterwards.
std::optional<TransactionRequest> transactionBatch(std::string_view sql)
{
    const std::string text = normalised(sql);
    if (text == "BEGIN TRANSACTION")
        return TransactionRequest{TransactionAction::Begin, false};
    if (text == "IF @@TRANCOUNT > 0 COMMIT BEGIN TRANSACTION")
        return TransactionRequest{TransactionAction::Commit, true};
    if (text == "IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION")
        return TransactionRequest{TransactionAction::Rollback, true};
    if (text == "IF @@TRANCOUNT > 0 ROLLBACK")
        return TransactionRequest{TransactionAction::Rollback, false};
    return std::nullopt;
}

std::string unescapeBrackets(std::string name)
{
    // Each "]]" loses one ']' and the search resumes past the kept one: "a]]]]b" becomes "a]]b".
    for (std::size_t at = name.find("]]"); at != std::string::npos; at = name.find("]]", at + 1))
        name.erase(at, 1);
    return name;
}

ServerMessage databaseChangedMessage(std::string_view database)
{
    return {5701, 2, 0, "Changed database context to '" + std::string(database) + "'."};
}

ServerMessage engineFailure(const std::exception& e)
{
    return {50000, 1, 16, std::string("The stand-in's engine failed: ") + e.what()};
}

void writeError(TokenWriter& tokens, ServerMessage error)
{
    error.severity = std::max<std::uint8_t>(error.severity, 11);  // the client must see an ERROR, not an INFO
    tokens.message(error);
    tokens.done(done_status::error);
}

void writeBatchResult(TokenWriter& tokens, const BatchResult& result, const std::string& databaseBefore)
{
    std::vector<ServerMessage> infos = result.infos;
    if (result.databaseChangedTo) {
        tokens.envChange(env_change::database, *result.databaseChangedTo, databaseBefore);
        // The 5701 message is added first only when the engine did not send one, so the client
        // sees it once.
        const bool announced =
            std::any_of(infos.begin(), infos.end(), [](const auto& m) { return m.number == 5701; });
        if (!announced)
            infos.insert(infos.begin(), databaseChangedMessage(*result.databaseChangedTo));
    }
    for (const auto& info : infos)
        tokens.message(info);

    for (std::size_t i = 0; i < result.statements.size(); ++i) {
        const StatementResult& statement = result.statements[i];
        // The last statement's DONE is final only when no error follows; otherwise the error's
        // DONE ends the reply.
        const bool last = i + 1 == result.statements.size() && !result.error;
        std::optional<std::int64_t> count = statement.rowCount;
        if (statement.columns && !statement.columns->empty()) {
            writeResultSet(tokens, *statement.columns, statement.rows);
            // With no count from the engine, a result set counts its rows: a SELECT of 3 rows
            // sends a DONE with the count bit set and 3.
            if (!count)
                count = static_cast<std::int64_t>(statement.rows.size());
        }
        std::uint16_t status = last ? done_status::final : done_status::more;
        if (count)
            status |= done_status::count;
        // A negative count is sent as 0.
        tokens.done(status, count ? static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0)) : 0);
    }
    if (result.error) {
        writeError(tokens, *result.error);
    } else if (result.statements.empty()) {
        // A batch with no statements still ends with one final DONE.
        tokens.done(done_status::final);
    }
}

}  // namespace

Bytes errorReply(const ServerMessage& error, const ServerVersion& version)
{
    TokenWriter tokens(version);
    writeError(tokens, error);
    return tokens.take();
}

Bytes attentionReply(const ServerVersion& version)
{
    TokenWriter tokens(version);
    tokens.done(done_status::attention);
    return tokens.take();
}

Bytes RequestHandler::doneOnly() const
{
    TokenWriter tokens(version_);
    tokens.done(done_status::final);
    return tokens.take();
}

Bytes RequestHandler::runBatch(std::string_view sql)
{
    try {
        return dispatchBatch(sql);
    } catch (const std::exception& e) {
        return errorReply(engineFailure(e), version_);
    }
}

Bytes RequestHandler::runTransaction(const TransactionRequest& request)
{
    try {
        applyTransaction(request);
    } catch (const std::exception& e) {
        return errorReply(engineFailure(e), version_);
    }
    return doneOnly();
}

Bytes RequestHandler::dispatchBatch(std::string_view sql)
{
    // The transaction texts are checked first. applyTransaction may throw here, and runBatch turns
    // that into an error reply.
    if (const auto transaction = transactionBatch(sql)) {
        applyTransaction(*transaction);
        return doneOnly();
    }
    const std::string text(sql);
    std::smatch match;
    if (std::regex_match(text, match, kUseStatement))
        return useDatabase(match[1].matched ? unescapeBrackets(match[1].str()) : match[2].str());
    if (std::regex_search(text, kTypeInfoQuery))
        return doneOnly();

    // Kept as the old value for the ENVCHANGE in case the batch changes the database.
    const std::string databaseBefore = session_.currentDatabase();
    const BatchResult result = session_.execute(sql);
    TokenWriter tokens(version_);
    writeBatchResult(tokens, result, databaseBefore);
    return tokens.take();
}

Bytes RequestHandler::useDatabase(std::string_view name)
{
    const std::string before = session_.currentDatabase();
    if (const auto error = session_.useDatabase(name))
        return errorReply(*error, version_);
    const std::string now = session_.currentDatabase();
    TokenWriter tokens(version_);
    tokens.envChange(env_change::database, now, before);
    tokens.message(databaseChangedMessage(now));
    tokens.done(done_status::final);
    return tokens.take();
}

void RequestHandler::applyTransaction(const TransactionRequest& request)
{
    // Commit or rollback happens only while a transaction is open, so these requests are harmless
    // with none open, as their IF @@TRANCOUNT texts imply.
    if (request.action != TransactionAction::Begin && session_.inTransaction()) {
        if (request.action == TransactionAction::Commit) {
            session_.commit();
        } else {
            session_.rollback();
        }
    }
    const bool begin = request.action == TransactionAction::Begin || request.beginNew;
    // A begin while a transaction is already open does nothing, so transactions never nest.
    if (begin && !session_.inTransaction())
        session_.beginTransaction();
}

}  // namespace standin
