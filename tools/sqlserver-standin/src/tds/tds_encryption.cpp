/*
 * Parses and names the --encryption setting, and answers a client's PRELOGIN encryption value with
 * a reply byte and how much of the connection TLS then covers.
 */
#include "tds/tds_encryption.h"

#include "wire/byte_buffer.h"

namespace standin {

// Exact lower-case names only; encryptionSettingName gives the same names back.
std::optional<EncryptionSetting> parseEncryptionSetting(std::string_view text)
{
    if (text == "off")
        return EncryptionSetting::Off;
    if (text == "login")
        return EncryptionSetting::Login;
    if (text == "required")
        return EncryptionSetting::Required;
    if (text == "strict")
        return EncryptionSetting::Strict;
    return std::nullopt;
}

std::string_view encryptionSettingName(EncryptionSetting setting)
{
    switch (setting) {
        case EncryptionSetting::Off:
            return "off";
        case EncryptionSetting::Login:
            return "login";
        case EncryptionSetting::Required:
            return "required";
        case EncryptionSetting::Strict:
            return "strict";
    }
    return {};
}

// Off replies notSupported whatever the client asks. Login follows the client: off gives
// LoginOnly, on or required gives Whole, and notSupported gives no TLS. Required gives Whole
// unless the client cannot encrypt, in which case it replies required and refuses.
EncryptionAnswer answerEncryption(EncryptionSetting server, std::uint8_t clientAsks)
{
    namespace e = prelogin_encryption;
    // Values above required (0x03) are not defined for this option.
    if (clientAsks > e::required)
        throw ProtocolError("unknown PRELOGIN encryption value");
    const bool clientCannot = clientAsks == e::notSupported;
    switch (server) {
        case EncryptionSetting::Off:
            return {e::notSupported, Protection::None};
        case EncryptionSetting::Login:
            if (clientCannot)
                return {e::notSupported, Protection::None};
            if (clientAsks == e::off)
                return {e::off, Protection::LoginOnly};
            return {e::on, Protection::Whole};
        case EncryptionSetting::Required:
            if (clientCannot)
                return {e::required, Protection::Refused};
            return {e::on, Protection::Whole};
        case EncryptionSetting::Strict:
            // Asked inside the TLS that already runs: nothing more to set up.
            return {e::required, Protection::None};
    }
    // Reached only for a setting outside the enum.
    throw ProtocolError("unknown encryption setting");
}

}  // namespace standin
