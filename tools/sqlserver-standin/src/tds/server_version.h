#pragma once
// The SQL Server releases the stand-in can play: the TDS version its LOGINACK answers,
// the version it reports in PRELOGIN and LOGINACK, and the TLS it speaks.
#include "tds/message_language.h"
#include "wire/tls_context.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace standin {

struct ServerVersion {
    std::string_view name;                   // as --server-version takes it
    std::array<std::uint8_t, 4> tdsVersion;  // LOGINACK, in wire order
    std::uint8_t major;
    std::uint8_t minor;
    std::uint16_t build;
    TlsRange tls;
    // The installation's language: every message's text, never its number.
    MessageLanguage language = MessageLanguage::usEnglish;

    // TDS 7.1 (SQL Server 2000) has no ALL_HEADERS, no transaction manager requests and
    // narrower DONE, ERROR and column metadata fields.
    bool legacyTds71() const { return tdsVersion[0] == 0x71; }
};

// The release the stand-in plays unless told otherwise: a current one.
ServerVersion currentServerVersion();
// 2000, 2005, 2008, 2012, 2019; nullopt for another text.
std::optional<ServerVersion> parseServerVersion(std::string_view text);

}  // namespace standin
