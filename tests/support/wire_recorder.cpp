/*
 * Relays TCP between test clients and a server port, copying every byte each way into two shared
 * strings. An acceptor thread takes each client, dials the server, and starts one thread per
 * direction. When either direction ends, both sockets are shut down so the other thread wakes. One
 * mutex guards the recorded bytes and the link list. Stopping wakes the acceptor with a connection
 * of its own, then joins every thread before closing sockets, so the State must outlive all
 * threads it started.
 */
#include "support/wire_recorder.h"

#include "db/odbc_text.h"
#include "support/loopback_socket.h"

#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace famenu::testing {
namespace {

constexpr std::size_t kPacketHeaderSize = 8;
constexpr unsigned char kPreLoginPacket = 0x12;

// receiveSome may return only part of the request, so this loops until exactly size bytes arrive.
// It returns false if the peer ends the stream first.
bool receiveExact(loopback::Socket socket, unsigned char* buffer, std::size_t size)
{
    while (size > 0) {
        const std::size_t n = loopback::receiveSome(socket, buffer, size);
        if (n == 0)
            return false;
        buffer += n;
        size -= n;
    }
    return true;
}

}  // namespace

struct WireRecorder::State {
    struct Link {
        loopback::Socket client = loopback::kNoSocket;
        loopback::Socket server = loopback::kNoSocket;
        std::thread toServer;
        std::thread toClient;
    };

    std::uint16_t serverPort = 0;
    Relay relay = Relay::Faithful;
    std::uint16_t port = 0;
    std::string listenAddress;
    loopback::Socket listening = loopback::kNoSocket;
    // Atomic because stop writes it on the test's thread while the acceptor thread reads it.
    std::atomic<bool> stopping = false;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::string fromClient;
    std::string fromServer;
    std::vector<std::unique_ptr<Link>> links;

    void record(std::string& into, const unsigned char* data, std::size_t size)
    {
        const std::lock_guard lock(mutex);
        into.append(reinterpret_cast<const char*>(data), size);
    }

    void acceptLoop()
    {
        for (;;) {
            const loopback::Socket client = loopback::acceptClient(listening);
            // Checked after accept returns. The wake-up connection from stop arrives while
            // stopping is already true, so it is closed and not relayed.
            if (stopping || client == loopback::kNoSocket) {
                if (client != loopback::kNoSocket)
                    loopback::closeSocket(client);
                return;
            }
            // If the server refuses, only this client is dropped; the loop keeps accepting.
            const loopback::Socket server = loopback::connectTo(serverPort);
            if (server == loopback::kNoSocket) {
                loopback::closeSocket(client);
                continue;
            }
            // The lock is held to the end of the iteration. The new threads only take it inside
            // record, so they wait until the link is fully set up.
            const std::lock_guard lock(mutex);
            // SpoilFirstTlsHandshake applies only while links is empty, that is, to the first
            // relayed connection. A client the server refused never joins links, so it does not
            // count.
            const bool spoil = relay == Relay::SpoilTlsHandshake ||
                               (relay == Relay::SpoilFirstTlsHandshake && links.empty());
            // Links are held by unique_ptr so that the Link& captured by both threads stays valid
            // as the vector grows.
            Link& link = *links.emplace_back(std::make_unique<Link>());
            link.client = client;
            link.server = server;
            // The client-to-server direction is never spoiled; only the server's packets are.
            link.toServer = std::thread([this, &link] { pass(link.client, link.server, fromClient, link); });
            link.toClient = std::thread([this, &link, spoil] {
                if (spoil)
                    passSpoilingHandshake(link);
                else
                    pass(link.server, link.client, fromServer, link);
            });
        }
    }

    // When either way ends, the whole link ends, as a connection does.
    static void endLink(const Link& link)
    {
        loopback::shutdownBoth(link.client);
        loopback::shutdownBoth(link.server);
    }

    void pass(loopback::Socket from, loopback::Socket to, std::string& recordInto, const Link& link)
    {
        std::array<unsigned char, 16384> buffer{};
        for (;;) {
            const std::size_t n = loopback::receiveSome(from, buffer.data(), buffer.size());
            if (n == 0)
                break;
            record(recordInto, buffer.data(), n);
            if (!loopback::sendAll(to, buffer.data(), n))
                break;
        }
        endLink(link);
    }

    // Packet by packet: the stream stays in TDS packets until the handshake is over,
    // which it never is here.
    void passSpoilingHandshake(const Link& link)
    {
        for (;;) {
            std::vector<unsigned char> packet(kPacketHeaderSize);
            if (!receiveExact(link.server, packet.data(), packet.size()))
                break;
            // Bytes 2 and 3 of the TDS header hold the packet length, big-endian and including the
            // header. For example, 0x00 0x2F gives 47 bytes, of which 39 are payload. A length
            // below 8 ends the link.
            const std::size_t length = std::size_t(packet[2]) << 8 | packet[3];
            if (length < kPacketHeaderSize)
                break;
            packet.resize(length);
            if (!receiveExact(link.server, packet.data() + kPacketHeaderSize, length - kPacketHeaderSize))
                break;
            // Recorded before spoiling, so fromServer keeps the bytes the server really sent.
            record(fromServer, packet.data(), packet.size());
            // Only PRELOGIN payloads are inverted, for example 0x16 becomes 0xE9. The header stays
            // intact so the client still frames the packet.
            if (packet[0] == kPreLoginPacket)
                for (std::size_t i = kPacketHeaderSize; i < packet.size(); ++i)
                    packet[i] = static_cast<unsigned char>(~packet[i]);
            if (!loopback::sendAll(link.client, packet.data(), packet.size()))
                break;
        }
        endLink(link);
    }

    void stop()
    {
        // Set before the wake-up connection, so acceptLoop already sees it when accept returns.
        stopping = true;
        // A connection of its own wakes the acceptor, on every platform alike.
        if (const loopback::Socket wake = loopback::connectTo(port, listenAddress.c_str());
            wake != loopback::kNoSocket)
            loopback::closeSocket(wake);
        // The acceptor is joined first, so links can no longer grow and the loop below can walk it
        // without the lock.
        acceptor.join();
        loopback::closeSocket(listening);
        for (const auto& link : links) {
            // Shutting down first makes both relay threads' blocking receives return, so the joins
            // below cannot hang.
            endLink(*link);
            link->toServer.join();
            link->toClient.join();
            // Sockets are closed only after both threads are joined, so no thread still uses a
            // handle that has been released.
            loopback::closeSocket(link->client);
            loopback::closeSocket(link->server);
        }
    }
};

WireRecorder::WireRecorder(std::uint16_t serverPort, Relay relay, std::string listenAddress)
    : state_(std::make_unique<State>())
{
    state_->serverPort = serverPort;
    state_->relay = relay;
    state_->listenAddress = std::move(listenAddress);
    // listenOnFreePort writes the chosen port into state_->port, which serverText reports.
    state_->listening = loopback::listenOnFreePort(state_->port, state_->listenAddress.c_str());
    if (state_->listening == loopback::kNoSocket)
        throw std::runtime_error("the wire recorder cannot listen on " + state_->listenAddress);
    // Captures the raw State pointer. The object owns state_, and its destructor joins this thread
    // through stop before state_ goes.
    state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

WireRecorder::~WireRecorder()
{
    state_->stop();
}

std::string WireRecorder::serverText() const
{
    return state_->listenAddress + "," + std::to_string(state_->port);
}

std::string WireRecorder::fromClient() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->fromClient;
}

std::string WireRecorder::fromServer() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->fromServer;
}

std::string utf16le(std::string_view utf8)
{
    std::string out;
    // Each 16-bit unit is written low byte first, for example 'A' (0x0041) becomes 0x41 0x00.
    for (const auto unit : odbc::toWide(utf8)) {
        out += static_cast<char>(unit & 0xff);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string obfuscatedAsInLogin7(std::string_view utf8)
{
    std::string out = utf16le(utf8);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Nibbles are swapped, then XORed with 0xA5: 0x41 becomes 0x14, then 0xB1.
        c = static_cast<char>(((b << 4 | b >> 4) & 0xff) ^ 0xA5);
    }
    return out;
}

}  // namespace famenu::testing
