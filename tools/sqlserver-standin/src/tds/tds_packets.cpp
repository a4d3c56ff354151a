/*
 * Turns a connection's byte stream into whole request messages, and whole replies into packets.
 * PacketReader::read takes one 8-byte header at a time, checks its length and type, and appends
 * the body to a growing payload. It stops at the packet whose status carries EOM. frameMessage
 * goes the other way: it cuts a payload into numbered packets no larger than the clamped packet
 * size.
 */
#include "tds/tds_packets.h"

#include <algorithm>
#include <array>

namespace standin {
namespace {

// Bit 0 of the status byte; read looks at no other status bit.
constexpr std::uint8_t kStatusEndOfMessage = 0x01;

// Only the types a client sends are accepted, so a packet_type::reply arriving here is a protocol
// error.
bool isRequestType(std::uint8_t type)
{
    switch (type) {
        case packet_type::sqlBatch:
        case packet_type::rpc:
        case packet_type::attention:
        case packet_type::transactionManager:
        case packet_type::login7:
        case packet_type::preLogin:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<Message> PacketReader::read()
{
    Message message;
    for (bool first = true;; first = false) {
        std::array<std::uint8_t, packetHeaderSize> header{};
        if (!stream_.readExact(header))
            return std::nullopt;
        // Big-endian length of the whole packet, header included: bytes 0x00 0x2C give 44, which
        // leaves a 36-byte body.
        const std::size_t length = static_cast<std::size_t>(header[2]) << 8 | header[3];
        if (length < packetHeaderSize || length > maximumPacketSize)
            throw ProtocolError("impossible packet length");
        if (!isRequestType(header[0]))
            throw ProtocolError("not a request packet");
        // The first packet fixes the message type, and every later packet must repeat it.
        if (first) {
            message.type = header[0];
        } else if (header[0] != message.type) {
            throw ProtocolError("packet type changed inside a message");
        }
        const std::size_t bodySize = length - packetHeaderSize;
        if (message.payload.size() + bodySize > maximumMessageSize)
            throw ProtocolError("message too large");
        const std::size_t start = message.payload.size();
        // Grows the payload by the body and reads straight into the new tail; the size check above
        // bounds the total before any allocation happens.
        message.payload.resize(start + bodySize);
        // If the stream ends partway through a message, the parts already read are dropped.
        if (!stream_.readExact(std::span(message.payload).subspan(start)))
            return std::nullopt;
        if (header[1] & kStatusEndOfMessage)
            return message;
    }
}

Bytes frameMessage(std::uint8_t type, std::span<const std::uint8_t> payload, std::size_t packetSize,
                   std::uint16_t spid, bool endOfMessage)
{
    // Packet sizes outside 512..32767 are pulled into range. With 4096 and a 10000-byte payload
    // the body is 4088, which gives bodies of 4088, 4088 and 1824 bytes in packets with ids 1, 2
    // and 3.
    const std::size_t bodySize =
        std::clamp(packetSize, minimumPacketSize, maximumPacketSize) - packetHeaderSize;
    Bytes out;
    out.reserve(payload.size() + (payload.size() / bodySize + 1) * packetHeaderSize);
    std::uint8_t packetId = 1;
    std::size_t offset = 0;
    // A do/while, so an empty payload still yields one header-only packet.
    do {
        const std::size_t chunk = std::min(bodySize, payload.size() - offset);
        const bool last = offset + chunk == payload.size();
        const std::size_t length = chunk + packetHeaderSize;
        // Only the last packet gets EOM, and only when endOfMessage is set; the id is a uint8_t,
        // so it wraps after 255.
        const std::uint8_t header[packetHeaderSize] = {
            type,
            static_cast<std::uint8_t>(last && endOfMessage ? kStatusEndOfMessage : 0),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(spid >> 8),
            static_cast<std::uint8_t>(spid),
            packetId++,
            0};
        out.insert(out.end(), std::begin(header), std::end(header));
        out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset),
                   payload.begin() + static_cast<std::ptrdiff_t>(offset + chunk));
        offset += chunk;
    } while (offset < payload.size());
    return out;
}

}  // namespace standin
