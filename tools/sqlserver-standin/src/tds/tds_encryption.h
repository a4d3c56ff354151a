#pragma once
// The encryption part of PRELOGIN: what a server answers to what a client asks, and how
// much of the connection TLS then protects, as SQL Server decides it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace standin {

// The server's setting (--encryption).
enum class EncryptionSetting {
    Off,       // no certificate: an old installation, everything in clear
    Login,     // a stock server: encryption offered, the log-in record encrypted at least
    Required,  // "force encryption": the whole connection or nothing
    Strict,    // "force strict encryption" (TDS 8.0): TLS before any TDS, a PRELOGIN in clear refused
};

std::optional<EncryptionSetting> parseEncryptionSetting(std::string_view text);
std::string_view encryptionSettingName(EncryptionSetting setting);

// The values of the ENCRYPTION option, from either side.
namespace prelogin_encryption {
constexpr std::uint8_t off = 0x00;  // available, not asked for
constexpr std::uint8_t on = 0x01;
constexpr std::uint8_t notSupported = 0x02;
constexpr std::uint8_t required = 0x03;
}  // namespace prelogin_encryption

enum class Protection {
    None,       // no TLS at all
    LoginOnly,  // TLS for the LOGIN7 message, then clear again
    Whole,      // TLS from the handshake to the end
    Refused,    // the server ends the connection after its answer
};

struct EncryptionAnswer {
    std::uint8_t reply;
    Protection protection;
};

// ProtocolError for a value no client sends.
EncryptionAnswer answerEncryption(EncryptionSetting server, std::uint8_t clientAsks);

}  // namespace standin
