#include "wire/tls_session.h"

#include <array>
#include <openssl/bio.h>
#include <openssl/ssl.h>

namespace standin {

TlsSession::TlsSession(const TlsContext& context) : ssl_(SSL_new(context.get()))
{
    if (!ssl_)
        throw TlsError(openSslFailure("TLS session"));
    input_ = BIO_new(BIO_s_mem());
    output_ = BIO_new(BIO_s_mem());
    if (!input_ || !output_) {
        BIO_free(input_);
        BIO_free(output_);
        SSL_free(ssl_);
        throw TlsError(openSslFailure("TLS buffers"));
    }
    SSL_set_bio(ssl_, input_, output_);
    SSL_set_accept_state(ssl_);
}

TlsSession::~TlsSession()
{
    SSL_free(ssl_);
}

void TlsSession::feed(std::span<const std::uint8_t> fromClient)
{
    if (fromClient.empty())
        return;
    if (BIO_write(input_, fromClient.data(), static_cast<int>(fromClient.size())) !=
        static_cast<int>(fromClient.size()))
        throw TlsError(openSslFailure("buffering TLS input"));
}

Bytes TlsSession::takeOutput()
{
    Bytes out(static_cast<std::size_t>(BIO_ctrl_pending(output_)));
    if (!out.empty() &&
        BIO_read(output_, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size()))
        throw TlsError(openSslFailure("reading TLS output"));
    return out;
}

Bytes TlsSession::handshake(std::span<const std::uint8_t> fromClient)
{
    feed(fromClient);
    const int result = SSL_do_handshake(ssl_);
    if (result != 1 && SSL_get_error(ssl_, result) != SSL_ERROR_WANT_READ)
        throw TlsError(openSslFailure("TLS handshake"));
    return takeOutput();
}

bool TlsSession::established() const
{
    return SSL_is_init_finished(ssl_) == 1;
}

Bytes TlsSession::encrypt(std::span<const std::uint8_t> plain)
{
    if (!plain.empty() && SSL_write(ssl_, plain.data(), static_cast<int>(plain.size())) <= 0)
        throw TlsError(openSslFailure("TLS write"));
    return takeOutput();
}

Bytes TlsSession::decrypt(std::span<const std::uint8_t> records)
{
    feed(records);
    Bytes plain;
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        const int n = SSL_read(ssl_, chunk.data(), static_cast<int>(chunk.size()));
        if (n > 0) {
            plain.insert(plain.end(), chunk.begin(), chunk.begin() + n);
            continue;
        }
        switch (SSL_get_error(ssl_, n)) {
            case SSL_ERROR_WANT_READ:
                return plain;
            case SSL_ERROR_ZERO_RETURN:
                closedByPeer_ = true;
                return plain;
            default:
                throw TlsError(openSslFailure("TLS read"));
        }
    }
}

}  // namespace standin
