/*
 * Reads the client's PRELOGIN and LOGIN7 requests and builds the server's PRELOGIN reply and the
 * token streams that accept or refuse a login. requestedEncryption and parseLogin7 check each
 * offset and length against the request before reading and throw ProtocolError when one falls
 * outside. The reply builders write their tokens through TokenWriter in a fixed order.
 */
#include "tds/tds_login.h"

#include "tds/tds_encryption.h"
#include "tds/tds_packets.h"
#include "tds/tds_tokens.h"
#include "tds/text_encoding.h"

#include <algorithm>
#include <string>

namespace standin {
namespace {

constexpr std::uint8_t kPreLoginVersion = 0x00;
constexpr std::uint8_t kPreLoginEncryption = 0x01;
constexpr std::uint8_t kPreLoginTerminator = 0xFF;

// Offsets inside the fixed part of LOGIN7.
constexpr std::size_t kOffsetOfVersion = 4;
constexpr std::size_t kOffsetOfPacketSize = 8;
constexpr std::size_t kOffsetOfHostName = 36;
constexpr std::size_t kOffsetOfUserName = 40;
constexpr std::size_t kOffsetOfPassword = 44;
constexpr std::size_t kOffsetOfAppName = 48;
constexpr std::size_t kOffsetOfDatabase = 68;
constexpr std::size_t kFixedPartEnd = 72;  // through the database's (offset, length)

// PRELOGIN's option table holds big-endian values, read here byte by byte.
std::uint16_t bigEndian16(std::span<const std::uint8_t> b)
{
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

// The raw UTF-16LE bytes of one (offset, length in characters) field.
std::span<const std::uint8_t> fieldBytes(std::span<const std::uint8_t> login, std::size_t at)
{
    ByteReader pair(login.subspan(at, 4));
    const std::size_t offset = pair.u16();
    // The length counts UTF-16 units of two bytes each: offset 94 with length 5 gives bytes 94 to
    // 103.
    const std::size_t bytes = std::size_t{pair.u16()} * 2;
    // An empty field is accepted whatever its offset.
    if (bytes == 0)
        return {};
    // A field may not start inside the fixed part or run past the declared length.
    if (offset < kFixedPartEnd || offset > login.size() || bytes > login.size() - offset)
        throw ProtocolError("LOGIN7 field outside the request");
    return login.subspan(offset, bytes);
}

std::string fieldText(std::span<const std::uint8_t> login, std::size_t at)
{
    return utf16leToUtf8(fieldBytes(login, at));
}

std::uint32_t u32At(std::span<const std::uint8_t> data, std::size_t at)
{
    ByteReader reader(data.subspan(at, 4));
    return reader.u32();
}

}  // namespace

// Walks the option table, where each entry is a token byte and a 4-byte offset and length pair,
// until the 0xFF token. Without an ENCRYPTION option, or with one of zero length, the answer is
// notSupported; if the option appears twice, the later one counts.
std::uint8_t requestedEncryption(std::span<const std::uint8_t> request)
{
    // Every option's (offset, length) must lie inside the request.
    std::uint8_t encryption = prelogin_encryption::notSupported;
    ByteReader table(request);
    for (std::uint8_t option = table.u8(); option != kPreLoginTerminator; option = table.u8()) {
        const auto entry = table.take(4);
        const std::size_t offset = bigEndian16(entry.subspan(0, 2));
        const std::size_t length = bigEndian16(entry.subspan(2, 2));
        if (offset > request.size() || length > request.size() - offset)
            throw ProtocolError("PRELOGIN option outside the request");
        if (option == kPreLoginEncryption && length >= 1)
            encryption = request[offset];
    }
    return encryption;
}

// The header is two 5-byte entries and a 1-byte terminator, 11 bytes in all, so VERSION's 6 bytes
// start at 11 (0x0b) and ENCRYPTION's byte is at 17 (0x11). Build 4096 goes out as 0x10, 0x00.
Bytes preLoginReply(std::uint8_t encryption, const ServerVersion& version)
{
    // Two options, then the terminator, then their data: the version (major, minor,
    // build big-endian, sub-build), then the encryption answer.
    return Bytes{kPreLoginVersion,
                 0x00,
                 0x0b,
                 0x00,
                 0x06,
                 kPreLoginEncryption,
                 0x00,
                 0x11,
                 0x00,
                 0x01,
                 kPreLoginTerminator,
                 version.major,
                 version.minor,
                 static_cast<std::uint8_t>(version.build >> 8),
                 static_cast<std::uint8_t>(version.build & 0xff),
                 0x00,
                 0x00,
                 encryption};
}

// Each byte is XORed with 0xA5 and has its two four-bit halves swapped, and the result is read as
// UTF-16LE.
std::string decodePassword(std::span<const std::uint8_t> obfuscated)
{
    Bytes plain;
    plain.reserve(obfuscated.size());
    for (const std::uint8_t b : obfuscated) {
        const std::uint8_t x = b ^ 0xA5;
        plain.push_back(static_cast<std::uint8_t>(x << 4 | x >> 4));
    }
    return utf16leToUtf8(plain);
}

// Fields are checked against the length declared in the first four bytes, not against the packet,
// so any bytes after that length are ignored. A declared length below the fixed part or beyond the
// payload is refused.
LoginRequest parseLogin7(std::span<const std::uint8_t> payload)
{
    if (payload.size() < kFixedPartEnd)
        throw ProtocolError("LOGIN7 shorter than its fixed part");
    const std::uint32_t declaredLength = u32At(payload, 0);
    if (declaredLength < kFixedPartEnd || declaredLength > payload.size())
        throw ProtocolError("LOGIN7 length does not match the packet");
    const auto login = payload.first(declaredLength);

    LoginRequest request;
    request.tdsVersion = u32At(login, kOffsetOfVersion);
    request.packetSize = u32At(login, kOffsetOfPacketSize);
    request.hostName = fieldText(login, kOffsetOfHostName);
    request.userName = fieldText(login, kOffsetOfUserName);
    request.password = decodePassword(fieldBytes(login, kOffsetOfPassword));
    request.appName = fieldText(login, kOffsetOfAppName);
    request.database = fieldText(login, kOffsetOfDatabase);
    return request;
}

ServerMessage loginFailedMessage(std::string_view userName)
{
    return {18456, 1, 14, "Login failed for user '" + std::string(userName) + "'."};
}

ServerMessage cannotOpenDatabaseMessage(std::string_view database)
{
    return {
        4060, 1, 11,
        "Cannot open database \"" + std::string(database) + "\" requested by the login. The login failed."};
}

// Any messages passed in go before the login failure, and one DONE with the error status ends the
// stream.
Bytes loginFailedReply(const ServerVersion& version, std::string_view userName,
                       const std::vector<ServerMessage>& first)
{
    TokenWriter tokens(version);
    for (const auto& message : first)
        tokens.message(message);
    tokens.message(loginFailedMessage(userName));
    tokens.done(done_status::error);
    return tokens.take();
}

// Sends the database change (from master), its 5701 message, the collation, LOGINACK, the packet
// size as both old and new value, and then a final DONE.
Bytes loginAcceptedReply(const ServerVersion& version, std::string_view database, std::uint32_t packetSize)
{
    TokenWriter tokens(version);
    tokens.envChange(env_change::database, database, "master");
    tokens.message({5701, 2, 0, "Changed database context to '" + std::string(database) + "'."});
    tokens.envChangeCollation();
    tokens.loginAck();
    const std::string size = std::to_string(packetSize);
    tokens.envChange(env_change::packetSize, size, size);
    tokens.done(done_status::final);
    return tokens.take();
}

// A request of 0 takes the default; any other request is held between the minimum and the maximum.
std::size_t negotiatedPacketSize(std::uint32_t requested)
{
    if (requested == 0)
        return defaultPacketSize;
    return std::clamp<std::size_t>(requested, minimumPacketSize, maximumPacketSize);
}

}  // namespace standin
