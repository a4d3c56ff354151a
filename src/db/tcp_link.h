#pragma once
// A short blocking TCP exchange with a server, outside the ODBC driver: the encryption
// probe's. One file per platform defines it.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace famenu {

class TcpLink {
public:
    // Connects to host:port. timeout bounds the whole exchange from here on, the connection
    // and every later send and receive together: a server that answers a byte at a time
    // cannot stretch it.
    TcpLink(const std::string& host, const std::string& port, std::chrono::milliseconds timeout);
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    bool connected() const;
    bool sendAll(std::span<const std::uint8_t> bytes);
    // Exactly bytes.size() bytes; false on an error, the end of the connection or the time-out.
    bool receiveExactly(std::span<std::uint8_t> bytes);

private:
    std::chrono::milliseconds remaining() const;

    std::uintptr_t socket_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace famenu
