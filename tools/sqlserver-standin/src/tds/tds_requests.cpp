#include "tds/tds_requests.h"

#include "tds/text_encoding.h"
#include "wire/byte_buffer.h"

#include <array>
#include <string_view>

namespace standin {
namespace {

// Transaction manager request types: the u16 that opens the request once ALL_HEADERS is gone.
constexpr std::uint16_t kTmBeginTransaction = 5;
constexpr std::uint16_t kTmCommitTransaction = 7;
constexpr std::uint16_t kTmRollbackTransaction = 8;
constexpr std::uint8_t kTmFlagBeginTransaction = 0x01;
// Stands in place of a name length and marks a procedure given by a u16 id.
constexpr std::uint16_t kRpcProcedureIdMarker = 0xFFFF;

// ALL_HEADERS starts with its own u32 length. A request without it (TDS 7.1) starts
// with UTF-16 text, whose second code unit would have to be NUL to pass this check.
std::span<const std::uint8_t> withoutAllHeaders(std::span<const std::uint8_t> payload)
{
    // Fewer than four bytes cannot hold the length, so the payload is returned as it is.
    if (payload.size() < 4)
        return payload;
    ByteReader reader(payload);
    const std::uint32_t length = reader.u32();
    // A length below its own four bytes, beyond the payload or above 0xFFFF means there is no
    // ALL_HEADERS. The text "SE" in UTF-16LE reads as 0x00450053 and fails this check, while a
    // header block of total length 22 passes and its 22 bytes are skipped.
    if (length < 4 || length > payload.size() || length > 0xFFFF)
        return payload;
    return payload.subspan(length);
}

void skipBVarChar(ByteReader& reader)
{
    // The length byte counts UTF-16 code units of two bytes each.
    reader.skip(std::size_t{reader.u8()} * 2);
}

}  // namespace

std::string parseSqlBatch(std::span<const std::uint8_t> payload)
{
    return utf16leToUtf8(withoutAllHeaders(payload));
}

TransactionRequest parseTransactionRequest(std::span<const std::uint8_t> payload)
{
    ByteReader reader(withoutAllHeaders(payload));
    const std::uint16_t type = reader.u16();
    // BEGIN returns at once, and nothing after the type is read.
    if (type == kTmBeginTransaction)
        return {TransactionAction::Begin, false};
    if (type != kTmCommitTransaction && type != kTmRollbackTransaction)
        throw ProtocolError("unknown transaction manager request");
    skipBVarChar(reader);  // transaction name: the stand-in keeps one unnamed transaction
    // The flags byte is optional: if it is absent, or its bit 0 is clear, no new transaction is
    // opened.
    const bool beginNew = reader.remaining() > 0 && (reader.u8() & kTmFlagBeginTransaction) != 0;
    return {type == kTmCommitTransaction ? TransactionAction::Commit : TransactionAction::Rollback, beginNew};
}

std::string rpcProcedureName(std::span<const std::uint8_t> payload)
{
    // Indexed by the id that follows the 0xFFFF marker; id 0 maps to an empty name.
    static constexpr std::array<std::string_view, 16> kWellKnown = {"",
                                                                    "sp_cursor",
                                                                    "sp_cursoropen",
                                                                    "sp_cursorprepare",
                                                                    "sp_cursorexecute",
                                                                    "sp_cursorprepexec",
                                                                    "sp_cursorunprepare",
                                                                    "sp_cursorfetch",
                                                                    "sp_cursoroption",
                                                                    "sp_cursorclose",
                                                                    "sp_executesql",
                                                                    "sp_prepare",
                                                                    "sp_execute",
                                                                    "sp_prepexec",
                                                                    "sp_prepexecrpc",
                                                                    "sp_unprepare"};
    ByteReader reader(withoutAllHeaders(payload));
    const std::uint16_t length = reader.u16();
    if (length == kRpcProcedureIdMarker) {
        const std::uint16_t id = reader.u16();
        // Id 10 gives "sp_executesql", and an id past the table, such as 16, gives "#16".
        return id < kWellKnown.size() ? std::string(kWellKnown[id]) : "#" + std::to_string(id);
    }
    // Otherwise the u16 is the name's length in characters, so twice that many bytes are taken.
    return utf16leToUtf8(reader.take(std::size_t{length} * 2));
}

}  // namespace standin
