/*
 * Carries one client connection from its first bytes to its end. logIn runs any TLS that comes
 * before or after PRELOGIN, checks the sa password and opens a Session. serve() then reads
 * messages until the client closes or handle() returns false. Batches are matched against the
 * shared fault settings and checked for BACKUP and RESTORE, which run through backup_runner.h with
 * their progress streamed as partial replies. waitOut lets a delayed reply hear an attention, and
 * every reply goes out through send or sendPart, both of which refuse once the server is stopping.
 */
#include "server/client_connection.h"

#include "backup/backup_runner.h"
#include "backup/backup_statements.h"
#include "server/request_handler.h"
#include "tds/tds_login.h"
#include "tds/tds_packets.h"
#include "tds/tds_requests.h"
#include "tds/tds_tls_handshake.h"
#include "tds/tds_tokens.h"
#include "tsql/tsql_errors.h"
#include "wire/client_stream.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace standin {
namespace {

// Folds ASCII letters only. It is used for the user name, so "SA" and "Sa" log in as sa.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Rolls back what the client left open when the connection ends, however it ends.
class SessionGuard {
public:
    explicit SessionGuard(std::unique_ptr<Session> session) : session_(std::move(session)) {}
    // A destructor must not throw, so a failing rollback is swallowed here.
    ~SessionGuard()
    {
        try {
            if (session_->inTransaction())
                session_->rollback();
        } catch (...) {
            // The connection is gone either way; the engine discards the session.
        }
    }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;
    Session& operator*() const { return *session_; }

private:
    std::unique_ptr<Session> session_;
};

class ClientConnection {
public:
    ClientConnection(Socket& socket, int id, ServerShared shared)
        : stream_(socket), reader_(stream_), id_(id), shared_(shared)
    {
    }

    void serve()
    {
        std::unique_ptr<Session> session = logIn();
        if (!session)
            return;
        SessionGuard guard(std::move(session));
        RequestHandler handler(*guard, shared_.version);
        // The loop ends when read() gives nothing, which is the client closing; the guard then
        // rolls back any open transaction.
        while (const auto message = reader_.read()) {
            if (!handle(*message, *guard, handler))
                return;
        }
    }

private:
    // The session of a client whose login succeeded; nullptr after a refusal.
    std::unique_ptr<Session> logIn()
    {
        // Under Strict the TLS handshake comes first and must succeed before any PRELOGIN is read.
        if (shared_.encryption == EncryptionSetting::Strict && !runStrictHandshake())
            return nullptr;
        auto message = reader_.read();
        Protection protection = Protection::None;
        if (message && message->type == packet_type::preLogin) {
            protection = negotiateEncryption(message->payload);
            if (protection == Protection::Refused)
                return nullptr;
            message = reader_.read();
        } else if (shared_.encryption == EncryptionSetting::Required ||
                   shared_.encryption == EncryptionSetting::Strict) {
            return nullptr;  // a client too old to ask for encryption cannot have it
        }
        if (!message)
            return nullptr;
        if (message->type != packet_type::login7)
            throw ProtocolError("expected LOGIN7");
        const LoginRequest login = parseLogin7(message->payload);
        // The LOGIN7 has already been read through TLS; with LoginOnly, everything after it
        // travels in clear.
        if (protection == Protection::LoginOnly)
            stream_.stopEncrypting();
        // The user name ignores case, while the password must match exactly. A refusal still sends
        // the login-failed reply before the connection ends.
        if (!equalsIgnoringCase(login.userName, "sa") || login.password != shared_.saPassword) {
            send(loginFailedReply(shared_.version, login.userName));
            return nullptr;
        }
        auto session = shared_.engine.openSession("master");
        // useDatabase returns a message only on failure, so a non-empty result means the database
        // named in the login cannot be opened.
        if (!login.database.empty() && session->useDatabase(login.database)) {
            send(loginFailedReply(shared_.version, login.userName,
                                  {cannotOpenDatabaseMessage(login.database)}));
            return nullptr;
        }
        const std::size_t packetSize = negotiatedPacketSize(login.packetSize);
        send(loginAcceptedReply(shared_.version, session->currentDatabase(),
                                static_cast<std::uint32_t>(packetSize)));
        // Set only after the login reply has gone out, so that reply is framed with the default
        // packet size and later replies with the negotiated one.
        packetSize_ = packetSize;
        return session;
    }

    // TLS before any TDS: the client's first bytes must be a TLS record; a PRELOGIN in clear
    // ends the connection unanswered, as such a server does.
    bool runStrictHandshake()
    {
        constexpr std::uint8_t kTlsHandshakeRecord = 0x16;
        constexpr std::size_t kRecordHeader = 5;
        auto session = std::make_unique<TlsSession>(*shared_.tls);
        while (!session->established()) {
            Bytes record(kRecordHeader);
            if (!stream_.readExact(record) || record[0] != kTlsHandshakeRecord)
                return false;
            // Bytes 3 and 4 of the record header hold the body length, high byte first: a header
            // 16 03 03 01 2C announces a 300-byte body.
            Bytes body(static_cast<std::size_t>(record[3] << 8 | record[4]));
            if (!stream_.readExact(body))
                return false;
            record.insert(record.end(), body.begin(), body.end());
            const Bytes reply = session->handshake(record);
            if (!reply.empty())
                stream_.writeAll(reply);
        }
        stream_.encryptWith(std::move(session));
        return true;
    }

    // Answers the ENCRYPTION option of PRELOGIN and, when TLS follows, runs its handshake.
    Protection negotiateEncryption(std::span<const std::uint8_t> preLogin)
    {
        const EncryptionAnswer answer = answerEncryption(shared_.encryption, requestedEncryption(preLogin));
        // The PRELOGIN reply goes out in clear, before any TLS handshake it announces.
        send(preLoginReply(answer.reply, shared_.preLoginVersion));
        if (answer.protection == Protection::LoginOnly || answer.protection == Protection::Whole) {
            auto session = std::make_unique<TlsSession>(*shared_.tls);
            runTlsHandshake(reader_, stream_, *session);
            stream_.encryptWith(std::move(session));
        }
        return answer.protection;
    }

    // False when the connection must end.
    bool handle(const Message& message, Session& session, RequestHandler& handler)
    {
        switch (message.type) {
            case packet_type::sqlBatch:
                return handleBatch(parseSqlBatch(message.payload), session, handler);
            case packet_type::transactionManager: {
                const TransactionRequest request = parseTransactionRequest(message.payload);
                // Transaction requests are logged with no SQL text and the action's name in its
                // place.
                shared_.log.record({id_, session.currentDatabase(), "", transactionName(request.action)});
                send(handler.runTransaction(request));
                return true;
            }
            // An attention with no reply pending is only acknowledged.
            case packet_type::attention:
                send(attentionReply(shared_.version));
                return true;
            case packet_type::rpc:
                // Every RPC is answered with this error, naming the procedure the client asked
                // for.
                send(errorReply(
                    {2812, 62, 16,
                     "Could not find stored procedure '" + rpcProcedureName(message.payload) + "'."},
                    shared_.version));
                return true;
            default:
                // The ProtocolError ends the connection through serveClient's catch.
                throw ProtocolError("unexpected packet type");
        }
    }

    bool handleBatch(const std::string& sql, Session& session, RequestHandler& handler)
    {
        // Each batch is logged before fault matching, so dropped and failed batches are recorded
        // too.
        shared_.log.record({id_, session.currentDatabase(), sql, ""});
        const FaultAction fault = shared_.faults.match(sql);
        // Returning false closes the connection without any reply.
        if (fault.drop)
            return false;
        // A fault failure skips the backup check, so a matched BACKUP gets the configured error
        // instead.
        if (!fault.failure) {
            std::optional<BackupCommand> command;
            try {
                // The 2000 dialect applies to servers reporting a major version below 9. A parse
                // error is sent as an error reply, and the connection goes on.
                command = parseBackupCommand(sql, shared_.version.major < kFirstReleaseWithCopyOnly);
            } catch (const TsqlError& error) {
                send(errorReply(error.message(), shared_.version));
                return true;
            }
            // For backup commands the fault delay is spread over the work as slowness rather than
            // waited out first.
            if (command)
                return runBackupCommand(*command, session,
                                        fault.delay.value_or(std::chrono::milliseconds{0}));
        }
        if (fault.delay) {
            switch (waitOut(*fault.delay)) {
                case Wait::Elapsed:
                    break;
                // The client cancelled during the delay, so the batch never runs and only the
                // attention is acknowledged.
                case Wait::Cancelled:
                    send(attentionReply(shared_.version));
                    return true;
                case Wait::Disconnected:
                    return false;
            }
        }
        send(fault.failure ? errorReply(*fault.failure, shared_.version) : handler.runBatch(sql));
        return true;
    }

    // SQL Server 2005 (9.0) brought COPY_ONLY and CHECKSUM to BACKUP.
    static constexpr int kFirstReleaseWithCopyOnly = 9;

    // BACKUP and RESTORE: their messages go out as the work proceeds, each closing a result of
    // its own so that the client hands it on at once; a delay is spread over the work.
    bool runBackupCommand(const BackupCommand& command, Session& session, std::chrono::milliseconds delay)
    {
        class WireProgress final : public BackupProgress {
        public:
            explicit WireProgress(ClientConnection& connection) : connection_(connection) {}
            // Each message travels in a DONE token of its own with the more status, sent as a part
            // of the reply so that the client passes it on at once.
            void message(const ServerMessage& info) override
            {
                TokenWriter tokens(connection_.shared_.version);
                tokens.message(info);
                tokens.done(done_status::more);
                connection_.sendPart(tokens.take());
            }
            bool cancelled(std::chrono::milliseconds pause) override
            {
                // Once a cancel has been seen, it stays true without waiting again. A zero pause
                // only looks at the stream.
                if (!cancelled_) {
                    switch (connection_.waitOut(pause)) {
                        case Wait::Elapsed:
                            break;
                        case Wait::Cancelled:
                            cancelled_ = true;
                            break;
                        case Wait::Disconnected:
                            // This escapes both catches below and ends the connection through
                            // serveClient.
                            throw std::runtime_error("the client went away during a backup");
                    }
                }
                return cancelled_;
            }

        private:
            ClientConnection& connection_;
            bool cancelled_ = false;
        };

        WireProgress progress(*this);
        try {
            standin::runBackupCommand(command, session, {shared_.backupFolder, delay}, progress);
        } catch (const BackupCancelled&) {
            // A cancelled command is answered with the attention acknowledgement alone.
            send(attentionReply(shared_.version));
            return true;
        } catch (const BackupFailed& failure) {
            // The errors are followed by a DONE with the error status.
            TokenWriter tokens(shared_.version);
            for (const ServerMessage& error : failure.errors())
                tokens.message(error);
            tokens.done(done_status::error);
            send(tokens.take());
            return true;
        }
        // Success ends the reply with a final DONE and no other tokens.
        TokenWriter tokens(shared_.version);
        tokens.done(done_status::final);
        send(tokens.take());
        return true;
    }

    enum class Wait { Elapsed, Cancelled, Disconnected };
    // A delayed reply: the batch does not run when the client cancels meanwhile.
    Wait waitOut(std::chrono::milliseconds delay)
    {
        // waitReadable returning false means the whole delay passed with nothing to read.
        if (!stream_.waitReadable(delay))
            return Wait::Elapsed;
        const auto message = reader_.read();
        if (!message)
            return Wait::Disconnected;
        // Only an attention may arrive while a reply is pending; any other request ends the
        // connection.
        if (message->type != packet_type::attention)
            throw ProtocolError("request while a reply is pending");
        return Wait::Cancelled;
    }

    static std::string transactionName(TransactionAction action)
    {
        switch (action) {
            case TransactionAction::Begin:
                return "begin";
            case TransactionAction::Commit:
                return "commit";
            case TransactionAction::Rollback:
                return "rollback";
        }
        // Reached only for a value outside the enum's three cases.
        return {};
    }

    // A part of the reply that is not its end.
    void sendPart(const Bytes& tokens)
    {
        // Same stop check as send(), so a streaming backup also ends when the server stops.
        if (shared_.stopping)
            throw std::runtime_error("server stopping");
        stream_.writeAll(
            frameMessage(packet_type::reply, tokens, packetSize_, static_cast<std::uint16_t>(id_), false));
    }

    void send(const Bytes& tokens)
    {
        // A client whose request was held up until stop() released it must see the
        // connection end, not a late answer.
        if (shared_.stopping)
            throw std::runtime_error("server stopping");
        stream_.writeAll(
            frameMessage(packet_type::reply, tokens, packetSize_, static_cast<std::uint16_t>(id_)));
    }

    ClientStream stream_;
    PacketReader reader_;
    int id_;
    ServerShared shared_;
    std::size_t packetSize_ = defaultPacketSize;
};

}  // namespace

void serveClient(Socket& socket, int connectionId, ServerShared shared)
{
    // Any std::exception ends only this connection: ProtocolError, a lost client, a stopping
    // server or an engine failure.
    try {
        ClientConnection(socket, connectionId, shared).serve();
    } catch (const std::exception&) {
        // Garbage, a vanished client or a failing engine: this connection ends, the server goes on.
    }
    // Runs whether serve() returned or threw.
    socket.shutdown();  // the client sees the end now, not when the server reaps the thread
}

}  // namespace standin
