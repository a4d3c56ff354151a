#pragma once
// The SQL Server stand-in: a TDS server on loopback that the FreeTDS ODBC driver logs in
// to, backed by the SQLite engine (engine/engine.h). Tests run it in-process; the
// sqlserver-standin executable wraps it for the command line.
#include "engine/engine.h"
#include "server/browser.h"
#include "server/fault_rules.h"
#include "server/request_log.h"
#include "tds/server_version.h"
#include "tds/tds_encryption.h"
#include "wire/socket.h"
#include "wire/tls_context.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace standin {

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: a free port
    std::string saPassword;
    std::vector<std::filesystem::path> scripts;  // run in order at start (GO-separated T-SQL)
    std::filesystem::path dataDirectory;         // empty: in memory
    // Where BACKUP puts a relative file name; empty: "backup" in the data directory, or a
    // temporary folder of the server's own when the databases are in memory.
    std::filesystem::path backupDirectory;
    std::filesystem::path logFile;                            // empty: no file
    EncryptionSetting encryption = EncryptionSetting::Login;  // a release without TLS: Off whatever is set
    ServerVersion version = currentServerVersion();
    // The version the PRELOGIN answer reports where it differs from the release played, as
    // a server whose pre-login and log-in disagree.
    std::optional<ServerVersion> preLoginVersion = std::nullopt;
    std::filesystem::path tlsCertificate;  // PEM; with tlsKey, else a self-signed one made at start
    std::filesystem::path tlsKey;
    // With a browser host, a browser service on browserHost:browserPort (UDP) answers for
    // the instance named instanceName with the server's TCP port.
    std::string browserHost;
    std::uint16_t browserPort = 1434;
    std::string instanceName;
    bool browserBeyondLoopback = false;  // else a browser host beyond loopback is refused at start
};

// A start-up script that could not be read or failed in the engine.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Server {
public:
    explicit Server(const ServerOptions& options);  // its engine: makeSqliteEngine(dataDirectory)
    Server(ServerOptions options, std::unique_ptr<Engine> engine);
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Runs the scripts, loads or makes the certificate, then listens (and starts the browser
    // service, if one is asked for); returns the port.
    // ScriptError for a failing script, TlsError for a certificate that cannot be used,
    // std::runtime_error when the address cannot be used.
    std::uint16_t start();
    // Closes every connection (open transactions roll back) and stops listening.
    void stop();
    std::uint16_t port() const;
    const std::filesystem::path& backupFolder() const { return backupFolder_; }

    std::vector<LoggedRequest> requests() const;  // everything logged so far
    std::vector<std::string> batches() const;     // only the SQL texts of the batches, in order
    void clearLog();

    void failWhen(const std::string& regex, ServerMessage error);
    void dropWhen(const std::string& regex);
    void delayWhen(const std::string& regex, std::chrono::milliseconds delay);
    void clearFaults();

    Engine& engine();

private:
    struct Client {
        Socket socket;
        std::thread thread;
        bool finished = false;  // guarded by clientsMutex_
    };

    void runScripts();
    void prepareTls();
    void acceptLoop();
    void startClient(Socket socket);
    void reapFinishedClients();

    ServerOptions options_;
    std::unique_ptr<Engine> engine_;
    std::filesystem::path backupFolder_;
    bool temporaryBackupFolder_ = false;  // made for this server, removed with it
    FaultRules faults_;
    RequestLog log_;
    std::optional<TlsContext> tls_;

    Socket listener_;
    std::atomic<bool> stopping_ = false;
    std::uint16_t port_ = 0;
    std::thread acceptThread_;
    std::unique_ptr<Browser> browser_;

    std::mutex clientsMutex_;
    std::vector<std::unique_ptr<Client>> clients_;
    int nextConnectionId_ = 1;
};

}  // namespace standin
