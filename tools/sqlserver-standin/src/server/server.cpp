/*
 * Owns the engine, the fault rules, the request log and one thread per client. The constructor
 * settles the options and the backup folder. start runs the start-up scripts, prepares TLS, opens
 * the log and the listener, and then starts the accept thread, which gives each accepted socket
 * its own thread running serveClient with references to the server's shared state. stop ends the
 * accept thread before the clients, so no new client can appear while the existing ones are shut
 * down and joined. Finished client threads are joined when the next client arrives.
 */
#include "server/server.h"

#include "server/client_connection.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace standin {
namespace {

std::string readScript(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScriptError("cannot read the script " + file.string());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);  // editors on Windows save a BOM
    return text;
}

}  // namespace

Server::Server(const ServerOptions& options) : Server(options, makeSqliteEngine(options.dataDirectory)) {}

Server::Server(ServerOptions options, std::unique_ptr<Engine> engine)
    : options_(std::move(options)), engine_(std::move(engine))
{
    // A release without TLS cannot offer encryption, whatever the command line asked for.
    if (options_.version.tls == TlsRange::None)
        options_.encryption = EncryptionSetting::Off;
    backupFolder_ = options_.backupDirectory;
    if (backupFolder_.empty() && !options_.dataDirectory.empty()) {
        backupFolder_ = options_.dataDirectory / "backup";
    } else if (backupFolder_.empty()) {
        // Made now, so that no two servers share one; the first backup fills it.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sqlserver-standin-backup-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why it is given the string's buffer.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary backup folder");
        backupFolder_ = pattern;
        temporaryBackupFolder_ = true;
    }
}

Server::~Server()
{
    stop();
    // Only the folder that mkdtemp made is removed; a folder given by the user is kept.
    if (temporaryBackupFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(backupFolder_, ignored);
    }
}

std::uint16_t Server::start()
{
    // A second call returns the same port without running the scripts again.
    if (acceptThread_.joinable())
        return port_;
    // Scripts run before the listener opens, so no client sees the data before they finish, and a
    // ScriptError leaves nothing listening.
    runScripts();
    prepareTls();
    if (!options_.logFile.empty())
        log_.writeTo(options_.logFile);
    listener_ = listenOn(options_.host, options_.port);
    // The port actually bound, needed when 0 was asked for; the browser advertises this one.
    port_ = localPort(listener_);
    if (!options_.browserHost.empty())
        browser_ = std::make_unique<Browser>(options_.browserHost, options_.browserPort,
                                             options_.instanceName, port_, options_.browserBeyondLoopback);
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return port_;
}

void Server::runScripts()
{
    for (const auto& file : options_.scripts) {
        if (const auto error = engine_->runScript(readScript(file)))
            throw ScriptError(file.string() + ": error " + std::to_string(error->number) + ": " +
                              error->text);
    }
}

void Server::prepareTls()
{
    // A context made once is kept, so starting the server again reuses it.
    if (options_.encryption == EncryptionSetting::Off || tls_)
        return;
    const TlsRange range = options_.version.tls;
    tls_ = options_.tlsCertificate.empty()
               ? TlsContext::selfSigned(range)
               : TlsContext::fromFiles(options_.tlsCertificate, options_.tlsKey, range);
}

void Server::stop()
{
    if (!acceptThread_.joinable())
        return;
    stopping_ = true;
    browser_.reset();
    listener_.shutdown();  // ends the blocked accept
    acceptThread_.join();
    listener_ = Socket();

    // Clients are swapped out under the lock and joined outside it, because each client thread
    // takes clientsMutex_ to mark itself finished; joining under the lock would deadlock.
    std::vector<std::unique_ptr<Client>> clients;
    {
        const std::lock_guard lock(clientsMutex_);
        clients.swap(clients_);
    }
    for (auto& client : clients)
        client->socket.shutdown();
    for (auto& client : clients)
        client->thread.join();
}

void Server::acceptLoop()
{
    for (;;) {
        Socket client = acceptClient(listener_);
        // Checked after accept returns, since the shutdown in stop() is what makes it return.
        if (stopping_)
            return;  // stop() shut the listener down
        if (client.isOpen()) {
            startClient(std::move(client));
        } else if (errno != EINTR && errno != ECONNABORTED) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(50));  // out of descriptors: let clients go first
        }
    }
}

void Server::startClient(Socket socket)
{
    reapFinishedClients();
    const std::lock_guard lock(clientsMutex_);
    auto& client = *clients_.emplace_back(std::make_unique<Client>());
    client.socket = std::move(socket);
    const int id = nextConnectionId_++;
    // The captured &client stays valid because clients_ holds unique_ptrs: moving a pointer within
    // the vector does not move the Client.
    client.thread = std::thread([this, &client, id] {
        serveClient(
            client.socket, id,
            {*engine_, options_.saPassword, faults_, log_, stopping_, options_.encryption, options_.version,
             options_.preLoginVersion ? *options_.preLoginVersion : options_.version, tls_ ? &*tls_ : nullptr,
             backupFolder_});
        const std::lock_guard finishedLock(clientsMutex_);
        // Set under the same lock that reapFinishedClients reads it under.
        client.finished = true;
    });
}

void Server::reapFinishedClients()
{
    std::vector<std::unique_ptr<Client>> finished;
    {
        const std::lock_guard lock(clientsMutex_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            if ((*it)->finished) {
                finished.push_back(std::move(*it));
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A thread that has set finished may still be returning from its last lines, so it is joined
    // after the lock is released.
    for (auto& client : finished)
        client->thread.join();
}

std::uint16_t Server::port() const
{
    return port_;
}

std::vector<LoggedRequest> Server::requests() const
{
    return log_.all();
}

std::vector<std::string> Server::batches() const
{
    std::vector<std::string> texts;
    // Transaction entries, which have a non-empty tm, are left out.
    for (auto& request : log_.all())
        if (request.tm.empty())
            texts.push_back(std::move(request.sql));
    return texts;
}

void Server::clearLog()
{
    log_.clear();
}

void Server::failWhen(const std::string& regex, ServerMessage error)
{
    faults_.failWhen(regex, std::move(error));
}
void Server::dropWhen(const std::string& regex)
{
    faults_.dropWhen(regex);
}
void Server::delayWhen(const std::string& regex, std::chrono::milliseconds delay)
{
    faults_.delayWhen(regex, delay);
}
void Server::clearFaults()
{
    faults_.clear();
}

Engine& Server::engine()
{
    return *engine_;
}

}  // namespace standin
