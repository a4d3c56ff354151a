#pragma once
// One connection's TLS on the server side, over memory buffers: its records go wherever
// the caller carries them, inside PRELOGIN packets during the handshake and straight on
// the socket afterwards.
#include "wire/byte_buffer.h"
#include "wire/tls_context.h"

#include <cstdint>
#include <openssl/types.h>
#include <span>

namespace standin {

class TlsSession {
public:
    explicit TlsSession(const TlsContext& context);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Takes the client's handshake bytes and returns what goes back to it (possibly
    // nothing yet). TlsError when the handshake fails.
    Bytes handshake(std::span<const std::uint8_t> fromClient);
    bool established() const;

    // The records that carry `plain`.
    Bytes encrypt(std::span<const std::uint8_t> plain);
    // The plain bytes that whole records from the client carry. TlsError on a bad record.
    Bytes decrypt(std::span<const std::uint8_t> records);
    // The client ended TLS with a close_notify alert.
    bool closedByPeer() const { return closedByPeer_; }

private:
    void feed(std::span<const std::uint8_t> fromClient);
    Bytes takeOutput();

    SSL* ssl_;
    BIO* input_;   // owned by ssl_
    BIO* output_;  // owned by ssl_
    bool closedByPeer_ = false;
};

}  // namespace standin
