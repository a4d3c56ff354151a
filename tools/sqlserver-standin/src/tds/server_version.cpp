/*
 * Looks up a release by its exact name in a fixed table and builds the current release on its own.
 */
#include "tds/server_version.h"

namespace standin {
namespace {

// The names parseServerVersion accepts. The 2000 entry is the only one whose TDS version starts
// with 0x71, so only it is legacyTds71. The current release is not in this table.
constexpr std::array<ServerVersion, 5> kReleases = {{
    {"2000", {0x71, 0x00, 0x00, 0x01}, 8, 0, 2039, TlsRange::None, MessageLanguage::usEnglish},
    {"2005", {0x72, 0x09, 0x00, 0x02}, 9, 0, 5000, TlsRange::Tls10Only, MessageLanguage::usEnglish},
    {"2008", {0x73, 0x0A, 0x00, 0x03}, 10, 0, 6000, TlsRange::Tls10Only, MessageLanguage::usEnglish},
    {"2012", {0x74, 0x00, 0x00, 0x04}, 11, 0, 7001, TlsRange::UpToTls12, MessageLanguage::usEnglish},
    {"2019", {0x74, 0x00, 0x00, 0x04}, 15, 0, 2000, TlsRange::UpToTls12, MessageLanguage::usEnglish},
}};

}  // namespace

ServerVersion currentServerVersion()
{
    return {"2022", {0x74, 0x00, 0x00, 0x04}, 16, 0, 4096, TlsRange::UpToTls12, MessageLanguage::usEnglish};
}

// Exact, case-sensitive match on the name; the first entry with that name is returned by value.
std::optional<ServerVersion> parseServerVersion(std::string_view text)
{
    for (const ServerVersion& release : kReleases)
        if (release.name == text)
            return release;
    return std::nullopt;
}

}  // namespace standin
