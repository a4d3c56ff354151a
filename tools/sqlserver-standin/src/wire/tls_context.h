#pragma once
// The server's side of TLS: its certificate and key in an OpenSSL context that every
// connection shares.
#include <filesystem>
#include <memory>
#include <openssl/types.h>
#include <stdexcept>

namespace standin {

// A certificate that cannot be used, or a TLS handshake or record that failed.
class TlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The TLS versions a server release speaks.
enum class TlsRange {
    None,       // no certificate at all: SQL Server 2000 as installed
    Tls10Only,  // SQL Server 2005 and 2008 without later updates
    UpToTls12,  // 2012 onwards (TDS 7.x servers go no higher)
};

class TlsContext {
public:
    // PEM files; TlsError when one cannot be read or the key does not belong to the certificate.
    static TlsContext fromFiles(const std::filesystem::path& certificate, const std::filesystem::path& key,
                                TlsRange range);
    // A fresh key and a self-signed certificate, as SQL Server makes itself one when none is configured.
    static TlsContext selfSigned(TlsRange range);

    SSL_CTX* get() const { return context_.get(); }

private:
    explicit TlsContext(TlsRange range);
    std::shared_ptr<SSL_CTX> context_;
};

// OpenSSL's queued errors as one line, after `what`.
std::string openSslFailure(const std::string& what);

}  // namespace standin
