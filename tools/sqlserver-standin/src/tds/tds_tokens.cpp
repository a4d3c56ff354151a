/*
 * Writes reply tokens into one ByteWriter in TDS layout. A variable-length token writes its type
 * byte, then a LengthPrefix whose destructor patches the u16 length when the method returns, so
 * all of the token's fields must be written inside that method. Text passes through utf16Clipped
 * so that its u8 or u16 counts cannot overflow. The ServerVersion decides the narrower TDS 7.1
 * field widths.
 */
#include "tds/tds_tokens.h"

#include "tds/message_language.h"
#include "tds/text_encoding.h"

namespace standin {
namespace {

constexpr std::uint8_t kTokenEnvChange = 0xE3;
constexpr std::uint8_t kTokenError = 0xAA;
constexpr std::uint8_t kTokenInfo = 0xAB;
constexpr std::uint8_t kTokenLoginAck = 0xAD;
constexpr std::uint8_t kTokenDone = 0xFD;

constexpr std::size_t kMaximumMessageUnits = 2047;  // what a server's message text may hold
constexpr std::uint8_t kSqlInterfaceTsql = 1;

// Writes a u16 length placeholder; the returned object fills it in when it goes.
class LengthPrefix {
public:
    explicit LengthPrefix(ByteWriter& out) : out_(out), at_(out.size()) { out.u16(0); }
    // The length counts the bytes after the two-byte placeholder: a placeholder at offset 1 with
    // the writer at 20 bytes gives 17.
    ~LengthPrefix() { out_.patchU16(at_, static_cast<std::uint16_t>(out_.size() - at_ - 2)); }
    LengthPrefix(const LengthPrefix&) = delete;
    LengthPrefix& operator=(const LengthPrefix&) = delete;

private:
    ByteWriter& out_;
    std::size_t at_;
};

}  // namespace

Bytes utf16Clipped(std::string_view utf8, std::size_t maxUnits)
{
    Bytes units = utf8ToUtf16le(utf8);
    if (units.size() <= maxUnits * 2)
        return units;
    // If the cut falls inside a surrogate pair, byte keep-1 is the high byte of a high surrogate
    // (0xD8..0xDB), and that unit is dropped too; with maxUnits 255 the result then holds 254
    // units.
    std::size_t keep = maxUnits * 2;
    const std::uint8_t highOfLastKept = units[keep - 1];
    if (highOfLastKept >= 0xD8 && highOfLastKept <= 0xDB)
        keep -= 2;  // a lone high surrogate
    units.resize(keep);
    return units;
}

void TokenWriter::bVarChar(std::string_view utf8)
{
    // Clipped to 255 units because the count is a single byte.
    const Bytes text = utf16Clipped(utf8, 255);
    out_.u8(static_cast<std::uint8_t>(text.size() / 2));
    out_.append(text);
}

void TokenWriter::envChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue)
{
    out_.u8(kTokenEnvChange);
    LengthPrefix length(out_);
    out_.u8(type);
    bVarChar(newValue);
    bVarChar(oldValue);
}

void TokenWriter::envChangeCollation()
{
    out_.u8(kTokenEnvChange);
    LengthPrefix length(out_);
    out_.u8(env_change::collation);
    // A u8 length, then the five collation bytes, then a zero length for the old value.
    out_.u8(static_cast<std::uint8_t>(chinesePrcCollation.size()));
    out_.append(chinesePrcCollation);
    out_.u8(0);
}

void TokenWriter::message(const ServerMessage& message)
{
    // Severity 11 and up makes an ERROR token; 10 and below makes an INFO token.
    out_.u8(message.severity > 10 ? kTokenError : kTokenInfo);
    LengthPrefix length(out_);
    out_.i32(message.number);
    out_.u8(message.state);
    out_.u8(message.severity);
    const Bytes text = utf16Clipped(wordedIn(version_.language, message), kMaximumMessageUnits);
    // The count is in characters, half the byte size; clipping to 2047 keeps it within u16.
    out_.u16(static_cast<std::uint16_t>(text.size() / 2));
    out_.append(text);
    bVarChar(serverName);
    bVarChar("");
    // TDS 7.1 writes the line number as a u16, and later versions as an i32.
    if (version_.legacyTds71())
        out_.u16(1);  // line
    else
        out_.i32(1);
}

void TokenWriter::loginAck()
{
    out_.u8(kTokenLoginAck);
    LengthPrefix length(out_);
    out_.u8(kSqlInterfaceTsql);
    out_.append(version_.tdsVersion);
    bVarChar(programName);
    out_.u8(version_.major);
    out_.u8(version_.minor);
    // The build number goes high byte first.
    out_.u8(static_cast<std::uint8_t>(version_.build >> 8));
    out_.u8(static_cast<std::uint8_t>(version_.build & 0xff));
}

void TokenWriter::done(std::uint16_t status, std::uint64_t rowCount)
{
    out_.u8(kTokenDone);
    out_.u16(status);
    out_.u16(0);  // current command: clients do not look at it
    // TDS 7.1 has only a 32-bit row count, so a larger count loses its high bits there.
    if (version_.legacyTds71())
        out_.u32(static_cast<std::uint32_t>(rowCount));
    else
        out_.u64(rowCount);
}

}  // namespace standin
