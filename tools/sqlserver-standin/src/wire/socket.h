#pragma once
// An owned TCP socket: whole reads and writes, and a wait that a shutdown from another
// thread ends.
#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace standin {

// The peer went away (or the server is stopping) while a reply was being written.
class ConnectionClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // False when the peer closed or the read failed before `buffer` was full.
    bool readExact(std::span<std::uint8_t> buffer);
    void writeAll(std::span<const std::uint8_t> data);
    // True when data (or the end of the stream) is waiting; false after `timeout`.
    bool waitReadable(std::chrono::milliseconds timeout);
    // Ends blocked reads and writes on this socket; safe to call from another thread.
    void shutdown();

private:
    int release();
    int fd_ = -1;
};

// True when every address `host` resolves to, as a server binds it, is a loopback address
// (127.0.0.0/8, ::1, or 127.0.0.0/8 mapped into IPv6); false when it does not resolve. A name is
// resolved, not read: "127.example.org" may be anywhere.
bool isLoopbackHost(const std::string& host);
// True when the socket is bound to a loopback address.
bool isBoundToLoopback(int fd);

// A listening socket; throws std::runtime_error when the address cannot be bound.
Socket listenOn(const std::string& host, std::uint16_t port);
std::uint16_t localPort(const Socket& socket);
// The next client of a listening socket, or a closed Socket when accept failed.
Socket acceptClient(const Socket& listening);

}  // namespace standin
