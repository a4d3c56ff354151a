#pragma once
// Whether a server can encrypt at all, and which release it is, asked of the server itself
// over a socket of our own: the driver's words do not tell a server without TLS, or with
// none the client accepts, from a handshake that went wrong, and the release decides which
// drivers can serve it. The probe sends a PRELOGIN and at most a TLS greeting; never a
// log-in record.
#include "db/driver_traits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace famenu {

enum class ServerEncryption {
    Offered,       // TLS offered, and in a version current clients speak (1.2)
    NotOffered,    // PRELOGIN answers "encryption not supported"
    OnlyOldTls,    // TLS offered, but only below 1.2
    Strict,        // TLS before any TDS: the server ignores a PRELOGIN and answers a bare TLS greeting
    Undetermined,  // no answer, or one the probe cannot read
};

// What the probe learnt of the server.
struct ServerAnswer {
    ServerEncryption encryption = ServerEncryption::Undetermined;
    std::optional<ServerRelease> release;  // nullopt: no version, or one no release has
};

// The probe's two messages and how their answers read; apart from the socket for tests.
std::vector<std::uint8_t> preLoginProbe();
std::vector<std::uint8_t> tlsGreetingProbe();  // a TLS 1.2 ClientHello in a PRELOGIN packet
// The payload of the server's PRELOGIN answer: Offered, NotOffered or Undetermined.
ServerEncryption readPreLoginAnswer(std::span<const std::uint8_t> payload);
// The release in the payload's VERSION option; nullopt without one, or with a major version
// outside the releases there are (0, or a number no release has yet).
std::optional<ServerRelease> readPreLoginRelease(std::span<const std::uint8_t> payload);
// The first TLS record the server sent back to the greeting.
ServerEncryption readTlsAnswer(std::span<const std::uint8_t> records);

// Connects to host:port (the address the driver was given) and asks.
ServerAnswer probeServer(const std::string& host, const std::string& port);
ServerEncryption probeServerEncryption(const std::string& host, const std::string& port);

}  // namespace famenu
