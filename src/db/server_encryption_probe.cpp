#include "db/server_encryption_probe.h"

#include "db/tcp_link.h"

#include <array>
#include <chrono>
#include <optional>

namespace famenu {
namespace {

constexpr std::uint8_t kPreLoginPacket = 0x12;
constexpr std::uint8_t kReplyPacket = 0x04;
constexpr std::uint8_t kEndOfMessage = 0x01;
constexpr std::size_t kHeaderSize = 8;

constexpr std::uint8_t kVersionOption = 0x00;
constexpr std::uint8_t kEncryptionOption = 0x01;
constexpr std::uint8_t kOptionsEnd = 0xFF;
constexpr std::uint8_t kEncryptionOn = 0x01;
constexpr std::uint8_t kEncryptionNotSupported = 0x02;

constexpr std::uint8_t kTlsHandshake = 0x16;
constexpr std::uint8_t kTlsAlert = 0x15;
constexpr std::uint8_t kServerHello = 0x02;
constexpr std::uint8_t kProtocolVersionAlert = 70;
constexpr std::uint16_t kTls12 = 0x0303;

// Long enough for a server at the other end of a slow network, short against the
// log-in time-out the user has already waited through.
constexpr std::chrono::seconds kProbeTimeout{5};

void appendU16(std::vector<std::uint8_t>& out, std::size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::uint8_t> packet(std::uint8_t type, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + payload.size());
    bytes.push_back(type);
    bytes.push_back(kEndOfMessage);
    appendU16(bytes, kHeaderSize + payload.size());
    appendU16(bytes, 0);  // SPID
    bytes.push_back(1);   // packet number
    bytes.push_back(0);   // window
    for (const std::uint8_t byte : payload)
        bytes.push_back(byte);
    return bytes;
}

// The suites that TLS 1.0 to 1.2 servers with RSA or EC certificates choose among.
constexpr std::array<std::uint16_t, 13> kCipherSuites = {
    0xC02B, 0xC02F, 0xC02C, 0xC030, 0xC009, 0xC013, 0xC00A, 0xC014, 0x009C, 0x009D, 0x002F, 0x0035, 0x00FF};

std::vector<std::uint8_t> clientHello()
{
    const std::vector<std::uint8_t> extensions = {
        0x00, 0x0A, 0x00, 0x08, 0x00, 0x06, 0x00, 0x1D, 0x00, 0x17, 0x00, 0x18,  // groups
        0x00, 0x0B, 0x00, 0x02, 0x01, 0x00,                                      // point formats
        0x00, 0x0D, 0x00, 0x10, 0x00, 0x0E, 0x04, 0x03, 0x05, 0x03, 0x08, 0x04,  // signatures
        0x08, 0x05, 0x04, 0x01, 0x05, 0x01, 0x02, 0x01,
    };
    std::vector<std::uint8_t> body = {0x03, 0x03};  // TLS 1.2
    for (std::uint8_t i = 0; i < 32; ++i)
        body.push_back(static_cast<std::uint8_t>(0x5A ^ i));  // the random: nothing rests on it
    body.push_back(0);                                        // no session id
    appendU16(body, kCipherSuites.size() * 2);
    for (std::uint16_t suite : kCipherSuites)
        appendU16(body, suite);
    body.push_back(0x01);  // one compression method: none
    body.push_back(0x00);
    appendU16(body, extensions.size());
    for (const std::uint8_t byte : extensions)
        body.push_back(byte);

    std::vector<std::uint8_t> record = {kTlsHandshake, 0x03, 0x01};
    appendU16(record, body.size() + 4);
    record.push_back(0x01);  // ClientHello, then a 24-bit length
    record.push_back(0x00);
    appendU16(record, body.size());
    for (const std::uint8_t byte : body)
        record.push_back(byte);
    return record;
}

std::uint16_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The payload of one whole message of `type`; nullopt when the server answers otherwise.
std::optional<std::vector<std::uint8_t>> exchange(TcpLink& link, const std::vector<std::uint8_t>& request,
                                                  std::uint8_t type)
{
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!link.sendAll(request) || !link.receiveExactly(header) || header[0] != type)
        return std::nullopt;
    const std::size_t length = bigEndian16(header, 2);
    if (length < kHeaderSize)
        return std::nullopt;
    std::vector<std::uint8_t> payload(length - kHeaderSize);
    if (!link.receiveExactly(payload))
        return std::nullopt;
    return payload;
}

}  // namespace

std::vector<std::uint8_t> preLoginProbe()
{
    // Two options, the terminator, then their data: a client version of zeros, and
    // encryption asked for.
    return packet(kPreLoginPacket, {kVersionOption, 0x00, 0x0B, 0x00, 0x06, kEncryptionOption, 0x00, 0x11,
                                    0x00, 0x01, kOptionsEnd, 0, 0, 0, 0, 0, 0, kEncryptionOn});
}

std::vector<std::uint8_t> tlsGreetingProbe()
{
    return packet(kPreLoginPacket, clientHello());
}

ServerEncryption readPreLoginAnswer(std::span<const std::uint8_t> payload)
{
    for (std::size_t at = 0; at < payload.size() && payload[at] != kOptionsEnd; at += 5) {
        if (at + 5 > payload.size())
            return ServerEncryption::Undetermined;
        if (payload[at] != kEncryptionOption)
            continue;
        const std::size_t offset = bigEndian16(payload, at + 1);
        if (bigEndian16(payload, at + 3) < 1 || offset >= payload.size())
            return ServerEncryption::Undetermined;
        return payload[offset] == kEncryptionNotSupported ? ServerEncryption::NotOffered
                                                          : ServerEncryption::Offered;
    }
    return ServerEncryption::Undetermined;
}

std::optional<ServerRelease> readPreLoginRelease(std::span<const std::uint8_t> payload)
{
    for (std::size_t at = 0; at < payload.size() && payload[at] != kOptionsEnd; at += 5) {
        if (at + 5 > payload.size())
            return std::nullopt;
        if (payload[at] != kVersionOption)
            continue;
        const std::size_t offset = bigEndian16(payload, at + 1);
        if (bigEndian16(payload, at + 3) < 1 || offset >= payload.size())
            return std::nullopt;
        const ServerRelease major = payload[offset];
        if (major < kOldestKnownRelease || major > kNewestKnownRelease)
            return std::nullopt;
        return major;
    }
    return std::nullopt;
}

ServerEncryption readTlsAnswer(std::span<const std::uint8_t> records)
{
    // A record header (type, version, length), then the handshake header (type, length)
    // and the ServerHello's version; or an alert's level and description.
    if (records.size() >= 7 && records[0] == kTlsAlert)
        return records[6] == kProtocolVersionAlert ? ServerEncryption::OnlyOldTls
                                                   : ServerEncryption::Undetermined;
    if (records.size() < 11 || records[0] != kTlsHandshake || records[5] != kServerHello)
        return ServerEncryption::Undetermined;
    return bigEndian16(records, 9) < kTls12 ? ServerEncryption::OnlyOldTls : ServerEncryption::Offered;
}

namespace {

// A server forcing strict encryption takes the first bytes for a TLS record: it answers a
// PRELOGIN with none of its own, and a bare TLS greeting (no PRELOGIN around it) with a
// ServerHello.
bool answersBareTlsGreeting(const std::string& host, const std::string& port)
{
    TcpLink link(host, port, kProbeTimeout);
    std::array<std::uint8_t, 11> hello{};
    return link.connected() && link.sendAll(clientHello()) && link.receiveExactly(hello) &&
           hello[0] == kTlsHandshake && hello[5] == kServerHello;
}

}  // namespace

ServerAnswer probeServer(const std::string& host, const std::string& port)
{
    ServerAnswer answer;
    {
        TcpLink link(host, port, kProbeTimeout);
        if (!link.connected())
            return answer;
        const auto preLogin = exchange(link, preLoginProbe(), kReplyPacket);
        if (preLogin) {
            answer.release = readPreLoginRelease(*preLogin);
            answer.encryption = readPreLoginAnswer(*preLogin);
            if (answer.encryption != ServerEncryption::Offered)
                return answer;
            const auto greeting = exchange(link, tlsGreetingProbe(), kPreLoginPacket);
            answer.encryption = greeting ? readTlsAnswer(*greeting) : ServerEncryption::Undetermined;
            return answer;
        }
    }
    if (answersBareTlsGreeting(host, port))
        answer.encryption = ServerEncryption::Strict;
    return answer;
}

ServerEncryption probeServerEncryption(const std::string& host, const std::string& port)
{
    return probeServer(host, port).encryption;
}

}  // namespace famenu
