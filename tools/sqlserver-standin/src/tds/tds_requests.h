#pragma once
// The payloads of the requests that follow the login: SQL batch, transaction manager
// request and RPC. Each starts with ALL_HEADERS at TDS 7.2+.
#include <cstdint>
#include <span>
#include <string>

namespace standin {

// The batch text in UTF-8.
std::string parseSqlBatch(std::span<const std::uint8_t> payload);

enum class TransactionAction { Begin, Commit, Rollback };
struct TransactionRequest {
    TransactionAction action = TransactionAction::Begin;
    bool beginNew = false;  // commit/rollback that opens the next transaction at once
};
// ProtocolError for a request type the stand-in does not know.
TransactionRequest parseTransactionRequest(std::span<const std::uint8_t> payload);

// The name of the procedure an RPC calls (well-known ids get their names).
std::string rpcProcedureName(std::span<const std::uint8_t> payload);

}  // namespace standin
