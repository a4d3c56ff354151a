// TLS as the stand-in speaks it: what each encryption setting does with FreeTDS's three
// requests, through the real driver; the TLS pieces on their own with an OpenSSL client.
#include "server_test_support.h"
#include "tds/tds_encryption.h"
#include "wire/tls_context.h"
#include "wire/tls_session.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

namespace standin::test {
namespace {

// One row of the negotiation table: the server's setting, the client's request, and whether the
// driver should end up connected.
struct NegotiationCase {
    const char* name;
    EncryptionSetting server;
    const char* clientAsks;  // FreeTDS's Encryption= keyword
    bool connects;
};

// Lets gtest print a case by its name alone in failure messages, instead of dumping the struct's
// raw bytes.
void PrintTo(const NegotiationCase& c, std::ostream* out)
{
    *out << c.name;
}

class NegotiationTest : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(NegotiationTest, FreeTdsConnectsWhereSqlServerWouldLetIt)
{
    const NegotiationCase& c = GetParam();
    ServerOptions options = localOptions();
    options.encryption = c.server;
    Server server(options);
    server.start();

    // The Encryption keyword is appended to the string that connectionTo builds, so each case
    // differs from a plain connection only in this one setting.
    OdbcConnection client(connectionTo(server) + ";Encryption=" + c.clientAsks);
    // On a mismatch the message shows the connect return code and every diagnostic the driver
    // gave.
    EXPECT_EQ(client.connected(), c.connects) << client.connectOutcome().describe();
    // A refused connection has nothing to query; an accepted one must also carry a batch, so a
    // negotiation that only seems to succeed still fails the test.
    if (client.connected()) {
        const Outcome outcome = client.execute("SELECT 1");
        EXPECT_TRUE(outcome.succeeded()) << outcome.describe();
    }
}

// Read by rows: an Off server refuses a client that requires encryption, a Required server refuses
// a client that turns it off, and a Login server accepts all three requests. The name generator
// makes each row's name the test name, so names must stay plain identifiers of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    SettingsAndRequests, NegotiationTest,
    ::testing::Values(
        NegotiationCase{"OffServerClientOff", EncryptionSetting::Off, "off", true},
        NegotiationCase{"OffServerClientRequests", EncryptionSetting::Off, "request", true},
        NegotiationCase{"OffServerClientRequires", EncryptionSetting::Off, "require", false},
        NegotiationCase{"LoginServerClientOff", EncryptionSetting::Login, "off", true},
        NegotiationCase{"LoginServerClientRequests", EncryptionSetting::Login, "request", true},
        NegotiationCase{"LoginServerClientRequires", EncryptionSetting::Login, "require", true},
        NegotiationCase{"RequiredServerClientOff", EncryptionSetting::Required, "off", false},
        NegotiationCase{"RequiredServerClientRequests", EncryptionSetting::Required, "request", true},
        NegotiationCase{"RequiredServerClientRequires", EncryptionSetting::Required, "require", true}),
    [](const auto& row) { return std::string(row.param.name); });

// Binds an OpenSSL free function at compile time, so each unique_ptr below frees its object with
// the matching call and carries no deleter state.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePointer = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using SslPointer = std::unique_ptr<SSL, Deleter<SSL, SSL_free>>;
using ContextPointer = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX, SSL_CTX_free>>;

// A certificate and its key in PEM files, as an administrator hands them over.
class CertificateFiles {
public:
    // The folder name joins the common name and the process id, so two instances with different
    // names, or two test processes running at once, never share files.
    explicit CertificateFiles(const std::string& commonName)
        : folder_(std::filesystem::temp_directory_path() /
                  ("standin-tls-" + commonName + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder_);
        // OpenSSL's one-call generator for an elliptic-curve key on P-256; the same key is the
        // certificate's public key and its signing key.
        key_.reset(EVP_EC_gen("P-256"));
        certificate_.reset(X509_new());
        // X.509 versions count from zero, so 2 makes this a version 3 certificate.
        X509_set_version(certificate_.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate_.get()), 7);
        // Valid from the moment of creation for 3600 seconds, long enough for any single test.
        X509_gmtime_adj(X509_getm_notBefore(certificate_.get()), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate_.get()), 3600);
        X509_set_pubkey(certificate_.get(), key_.get());
        // Length -1 lets OpenSSL read the name up to its terminator, and location -1 appends the
        // entry.
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate_.get()), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        // Issuer set to the subject and a signature made with the certificate's own key make it
        // self-signed.
        X509_set_issuer_name(certificate_.get(), X509_get_subject_name(certificate_.get()));
        X509_sign(certificate_.get(), key_.get(), EVP_sha256());
        // The key is written with no cipher and no passphrase, so it can be loaded without a
        // prompt.
        write(certificatePath(), [&](std::FILE* f) { return PEM_write_X509(f, certificate_.get()); });
        write(keyPath(), [&](std::FILE* f) {
            return PEM_write_PrivateKey(f, key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    }
    // Removing the folder deletes both PEM files with it.
    ~CertificateFiles() { std::filesystem::remove_all(folder_); }
    // Copies are refused because each copy's destructor would remove the same folder.
    CertificateFiles(const CertificateFiles&) = delete;
    CertificateFiles& operator=(const CertificateFiles&) = delete;

    std::filesystem::path certificatePath() const { return folder_ / "cert.pem"; }
    std::filesystem::path keyPath() const { return folder_ / "key.pem"; }
    X509* certificate() const { return certificate_.get(); }

private:
    // Static and void because gtest's ASSERT_ macros return from the enclosing function and only
    // compile in one returning void; a failed fopen leaves before fclose is reached with a null
    // file.
    template <typename Write>
    static void write(const std::filesystem::path& path, Write writePem)
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The PEM writers return 1 on success.
        EXPECT_EQ(writePem(file), 1);
        std::fclose(file);
    }

    std::filesystem::path folder_;
    KeyPointer key_;
    CertificatePointer certificate_;
};

// An OpenSSL client that trusts nothing in particular, over memory buffers, against
// one TlsSession: the records pass by hand, as TDS carries them.
class MemoryClient {
public:
    // context_ is declared before ssl_, so it is built by the time SSL_new uses it. The context
    // sets no verify mode or trust store, and OpenSSL's default of not verifying lets this client
    // accept any certificate, self-signed ones included.
    MemoryClient() : context_(SSL_CTX_new(TLS_client_method())), ssl_(SSL_new(context_.get()))
    {
        // in_ holds records from the server for the client to read; out_ collects what the client
        // writes. SSL_set_bio hands both to ssl_, which frees them, so these raw pointers are
        // never freed here.
        in_ = BIO_new(BIO_s_mem());
        out_ = BIO_new(BIO_s_mem());
        SSL_set_bio(ssl_.get(), in_, out_);
        // Marks this side as the client, so the first SSL_do_handshake emits the opening handshake
        // record.
        SSL_set_connect_state(ssl_.get());
    }

    void handshakeWith(TlsSession& server)
    {
        // Each round lets the client advance as far as it can, passes all its pending records to
        // the server and feeds the server's answer back; SSL_do_handshake's want-read result is
        // expected and ignored. Ten rounds is well above what a handshake needs, so the limit only
        // stops a stuck exchange and lets the assertion report it.
        for (int round = 0; round < 10 && !(SSL_is_init_finished(ssl_.get()) && server.established());
             ++round) {
            SSL_do_handshake(ssl_.get());
            feed(server.handshake(drain()));
        }
        ASSERT_TRUE(SSL_is_init_finished(ssl_.get()) && server.established());
    }
    Bytes encrypt(const std::string& text)
    {
        // The plaintext becomes records in out_, which drain hands back for the server to decrypt.
        SSL_write(ssl_.get(), text.data(), static_cast<int>(text.size()));
        return drain();
    }
    std::string decrypt(const Bytes& records)
    {
        feed(records);
        char buffer[256];
        // A single SSL_read of at most 256 bytes; zero or less, for instance when no complete
        // record has arrived, gives an empty string.
        const int n = SSL_read(ssl_.get(), buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    Bytes closeNotify()
    {
        // Queues a close_notify alert, the record that tells the server its peer has closed.
        SSL_shutdown(ssl_.get());
        return drain();
    }
    SSL* ssl() const { return ssl_.get(); }

private:
    Bytes drain()
    {
        // Sizes the vector to everything pending in out_, so one read empties it; with nothing
        // pending it returns an empty vector without reading.
        Bytes out(static_cast<std::size_t>(BIO_ctrl_pending(out_)));
        if (!out.empty())
            BIO_read(out_, out.data(), static_cast<int>(out.size()));
        return out;
    }
    void feed(const Bytes& bytes)
    {
        // An empty reply, as when the server has nothing to send in a handshake round, is skipped.
        if (!bytes.empty())
            BIO_write(in_, bytes.data(), static_cast<int>(bytes.size()));
    }

    ContextPointer context_;
    SslPointer ssl_;
    // Owned by ssl_ after SSL_set_bio; see the constructor.
    BIO* in_;
    BIO* out_;
};

TEST(TlsSession, PresentsTheGivenCertificateSpeaksTls12AndCarriesDataBothWays)
{
    const CertificateFiles files("given");
    // UpToTls12 caps the server at TLS 1.2, which the version check below expects although the
    // client keeps OpenSSL's defaults.
    const TlsContext context =
        TlsContext::fromFiles(files.certificatePath(), files.keyPath(), TlsRange::UpToTls12);
    TlsSession server(context);
    MemoryClient client;
    client.handshakeWith(server);

    const CertificatePointer presented(SSL_get1_peer_certificate(client.ssl()));
    ASSERT_TRUE(presented);
    // X509_cmp returns 0 for identical certificates, so the server sent exactly the one from the
    // files.
    EXPECT_EQ(X509_cmp(presented.get(), files.certificate()), 0);
    EXPECT_EQ(SSL_version(client.ssl()), TLS1_2_VERSION);

    const Bytes records = client.encrypt("LOGIN7 bytes");
    // The records must not carry the plaintext in the clear.
    EXPECT_EQ(std::string(records.begin(), records.end()).find("LOGIN7"), std::string::npos);
    const Bytes plain = server.decrypt(records);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "LOGIN7 bytes");
    const std::string text = "reply tokens";
    // The reverse direction: the server's records decrypt on the client to the same text.
    EXPECT_EQ(client.decrypt(server.encrypt(Bytes(text.begin(), text.end()))), text);

    // A close_notify carries no data, so decrypting it yields nothing and only marks the session
    // as closed by its peer.
    EXPECT_TRUE(server.decrypt(client.closeNotify()).empty());
    EXPECT_TRUE(server.closedByPeer());
}

TEST(TlsSession, SelfSignedCertificateNamesItselfAsIssuer)
{
    const TlsContext context = TlsContext::selfSigned(TlsRange::UpToTls12);
    TlsSession server(context);
    MemoryClient client;
    client.handshakeWith(server);
    const CertificatePointer presented(SSL_get1_peer_certificate(client.ssl()));
    ASSERT_TRUE(presented);
    // Equal subject and issuer names are the mark of a self-signed certificate.
    EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(presented.get()), X509_get_issuer_name(presented.get())),
              0);
}

TEST(TlsSession, GarbageInTheHandshakeIsATlsError)
{
    const TlsContext context = TlsContext::selfSigned(TlsRange::UpToTls12);
    TlsSession server(context);
    // Sixty-four identical bytes are no TLS handshake, and the server must report that as TlsError
    // rather than answer with bytes.
    EXPECT_THROW(server.handshake(Bytes(64, 0xee)), TlsError);
}

TEST(TlsContext, UnusableFilesAreRefused)
{
    const CertificateFiles one("one");
    const CertificateFiles other("other");
    // Three ways files can be unusable: a certificate paired with another certificate's key, a key
    // path that does not exist, and a key file given where the certificate belongs; each must be
    // refused at load time with TlsError.
    EXPECT_THROW(TlsContext::fromFiles(one.certificatePath(), other.keyPath(), TlsRange::UpToTls12),
                 TlsError);
    EXPECT_THROW(TlsContext::fromFiles(one.certificatePath(), one.keyPath().string() + ".missing",
                                       TlsRange::UpToTls12),
                 TlsError);
    EXPECT_THROW(TlsContext::fromFiles(one.keyPath(), one.keyPath(), TlsRange::UpToTls12), TlsError)
        << "a key is no certificate";
}

}  // namespace
}  // namespace standin::test
