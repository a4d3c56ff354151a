#pragma once
// The bytes of one client connection: in clear, or through TLS once the PRELOGIN
// handshake has set it up. TDS packets read and written above it look the same either way.
#include "wire/byte_buffer.h"
#include "wire/socket.h"
#include "wire/tls_session.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace standin {

class ClientStream {
public:
    explicit ClientStream(Socket& socket) : socket_(socket) {}

    // False when the client closed (or ended TLS) before `buffer` was full.
    bool readExact(std::span<std::uint8_t> buffer);
    void writeAll(std::span<const std::uint8_t> data);
    // True when bytes (or the end of the stream) are waiting; false after `timeout`.
    bool waitReadable(std::chrono::milliseconds timeout);

    // From now on every byte each way is a TLS record on the socket.
    void encryptWith(std::unique_ptr<TlsSession> session);
    // Back to clear, after a log-in record that alone was encrypted.
    void stopEncrypting();

private:
    // Reads one TLS record from the socket and keeps what it carries; false at the end.
    bool readRecord();

    Socket& socket_;
    std::unique_ptr<TlsSession> tls_;
    Bytes plain_;  // decrypted and not yet read
    std::size_t plainRead_ = 0;
};

}  // namespace standin
