#pragma once
// Runs one connection's requests on its engine session and answers them with tokens.
// A few texts that drivers send by themselves are answered here rather than by the
// engine: USE [db], the transaction batches of TDS 7.1, and the type-info query.
#include "engine/engine.h"
#include "tds/server_version.h"
#include "tds/tds_requests.h"
#include "wire/byte_buffer.h"

#include <string_view>

namespace standin {

class RequestHandler {
public:
    RequestHandler(Session& session, const ServerVersion& version) : session_(session), version_(version) {}

    Bytes runBatch(std::string_view sql);
    Bytes runTransaction(const TransactionRequest& request);

private:
    Bytes dispatchBatch(std::string_view sql);
    Bytes useDatabase(std::string_view name);
    Bytes doneOnly() const;
    void applyTransaction(const TransactionRequest& request);

    Session& session_;
    ServerVersion version_;
};

// The tokens for a batch that failed with `error` (ERROR, then DONE with the error bit).
Bytes errorReply(const ServerMessage& error, const ServerVersion& version);
// The answer to an ATTENTION: DONE with the attention bit.
Bytes attentionReply(const ServerVersion& version);

}  // namespace standin
