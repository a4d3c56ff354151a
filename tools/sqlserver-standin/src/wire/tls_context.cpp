#include "wire/tls_context.h"

#include <array>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string>

namespace standin {
namespace {

constexpr long kOneDay = 24L * 60 * 60;
constexpr const char* kSelfSignedName = "sqlserver-standin self-signed";

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePointer = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void check(int result, const std::string& what)
{
    if (result <= 0)
        throw TlsError(openSslFailure(what));
}

void setRandomSerial(X509* certificate)
{
    std::array<unsigned char, 8> bytes{};
    check(RAND_bytes(bytes.data(), static_cast<int>(bytes.size())), "random serial number");
    bytes[0] &= 0x7f;  // a positive number
    std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> serial(
        BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    check(serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)), "serial number");
}

CertificatePointer selfSignedCertificate(EVP_PKEY* key)
{
    CertificatePointer certificate(X509_new());
    if (!certificate)
        throw TlsError(openSslFailure("new certificate"));
    check(X509_set_version(certificate.get(), 2), "certificate version");
    setRandomSerial(certificate.get());
    check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kOneDay) != nullptr, "certificate start");
    check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365 * kOneDay) != nullptr,
          "certificate end");
    check(X509_set_pubkey(certificate.get(), key), "certificate key");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(kSelfSignedName), -1, -1, 0),
          "certificate name");
    check(X509_set_issuer_name(certificate.get(), name), "certificate issuer");
    check(X509_sign(certificate.get(), key, EVP_sha256()), "signing the certificate");
    return certificate;
}

}  // namespace

std::string openSslFailure(const std::string& what)
{
    std::string text = what + " failed";
    while (const unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    return text;
}

TlsContext::TlsContext(TlsRange range) : context_(SSL_CTX_new(TLS_server_method()), SSL_CTX_free)
{
    if (!context_)
        throw TlsError(openSslFailure("TLS context"));
    if (range == TlsRange::Tls10Only) {
        // An old release: TLS 1.0 alone, which OpenSSL allows only at security level 0.
        SSL_CTX_set_security_level(context_.get(), 0);
        check(static_cast<int>(SSL_CTX_set_min_proto_version(context_.get(), TLS1_VERSION)), "TLS version");
        check(static_cast<int>(SSL_CTX_set_max_proto_version(context_.get(), TLS1_VERSION)), "TLS version");
    } else {
        // TDS 7.x servers speak TLS 1.2 at most. With 1.3 the session tickets that follow the
        // handshake would reach a client that encrypts only its log-in record where it expects
        // clear TDS again.
        check(static_cast<int>(SSL_CTX_set_max_proto_version(context_.get(), TLS1_2_VERSION)), "TLS version");
    }
    SSL_CTX_set_options(context_.get(), SSL_OP_NO_TICKET);
}

TlsContext TlsContext::fromFiles(const std::filesystem::path& certificate, const std::filesystem::path& key,
                                 TlsRange range)
{
    TlsContext context(range);
    check(SSL_CTX_use_certificate_chain_file(context.get(), certificate.c_str()),
          "reading the certificate " + certificate.string());
    check(SSL_CTX_use_PrivateKey_file(context.get(), key.c_str(), SSL_FILETYPE_PEM),
          "reading the key " + key.string());
    check(SSL_CTX_check_private_key(context.get()), "matching the key to the certificate");
    return context;
}

TlsContext TlsContext::selfSigned(TlsRange range)
{
    // An EC key: made in a millisecond, where an RSA one would slow every start of a test server.
    const KeyPointer key(EVP_EC_gen("P-256"));
    if (!key)
        throw TlsError(openSslFailure("making a key"));
    const CertificatePointer certificate = selfSignedCertificate(key.get());
    TlsContext context(range);
    check(SSL_CTX_use_certificate(context.get(), certificate.get()), "using the certificate");
    check(SSL_CTX_use_PrivateKey(context.get(), key.get()), "using the key");
    return context;
}

}  // namespace standin
