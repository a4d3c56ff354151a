#pragma once
// The opening of a connection: PRELOGIN and LOGIN7.
#include "engine/engine.h"
#include "tds/server_version.h"
#include "wire/byte_buffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct LoginRequest {
    std::uint32_t tdsVersion = 0;  // as the client wrote it, e.g. 0x74000004 for 7.4
    std::uint32_t packetSize = 0;
    std::string hostName;
    std::string userName;
    std::string password;
    std::string appName;
    std::string database;  // empty: the server's default
};

// The ENCRYPTION value of a PRELOGIN request; NOT_SUP when the request has none.
// ProtocolError when its option table is broken.
std::uint8_t requestedEncryption(std::span<const std::uint8_t> request);
// The reply: the release's version and the server's ENCRYPTION answer.
Bytes preLoginReply(std::uint8_t encryption, const ServerVersion& version);

// ProtocolError when a length or an offset points outside the request.
LoginRequest parseLogin7(std::span<const std::uint8_t> payload);
// Each password byte goes on the wire as swap_nibbles(b) ^ 0xA5.
std::string decodePassword(std::span<const std::uint8_t> obfuscated);

// ERROR 18456 (after `first`, e.g. 4060, if given) and DONE with the error bit.
Bytes loginFailedReply(const ServerVersion& version, std::string_view userName,
                       const std::vector<ServerMessage>& first = {});
ServerMessage loginFailedMessage(std::string_view userName);
ServerMessage cannotOpenDatabaseMessage(std::string_view database);
// ENVCHANGE database, INFO 5701, ENVCHANGE collation, LOGINACK, ENVCHANGE packet size, DONE.
Bytes loginAcceptedReply(const ServerVersion& version, std::string_view database, std::uint32_t packetSize);

// The packet size a client asked for, within the sizes TDS allows.
std::size_t negotiatedPacketSize(std::uint32_t requested);

}  // namespace standin
