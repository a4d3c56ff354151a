#pragma once
// One client from its first packet to its last: login, then requests until it goes.
// Faults and the log apply here, between the wire and the request handler.
#include "engine/engine.h"
#include "server/fault_rules.h"
#include "server/request_log.h"
#include "tds/server_version.h"
#include "tds/tds_encryption.h"
#include "wire/socket.h"
#include "wire/tls_context.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace standin {

struct ServerShared {
    Engine& engine;
    const std::string& saPassword;
    const FaultRules& faults;
    RequestLog& log;
    const std::atomic<bool>& stopping;  // once set, no reply leaves any more
    EncryptionSetting encryption;
    const ServerVersion& version;               // the release it plays
    const ServerVersion& preLoginVersion;       // the one its PRELOGIN answer reports
    const TlsContext* tls;                      // the server's certificate; null when encryption is off
    const std::filesystem::path& backupFolder;  // where BACKUP and RESTORE put relative file names
};

// Serves the client on `socket` until it disconnects, sends garbage, or the socket is
// shut down. Never throws; an open transaction is rolled back at the end.
void serveClient(Socket& socket, int connectionId, ServerShared shared);

}  // namespace standin
