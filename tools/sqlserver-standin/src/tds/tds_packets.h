#pragma once
// TDS packets: an 8-byte header (type, status, big-endian length, SPID, id, window)
// and a slice of one message. A message ends with the packet whose status has EOM.
#include "wire/byte_buffer.h"
#include "wire/client_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace standin {

namespace packet_type {
constexpr std::uint8_t sqlBatch = 0x01;
constexpr std::uint8_t rpc = 0x03;
constexpr std::uint8_t reply = 0x04;
constexpr std::uint8_t attention = 0x06;
constexpr std::uint8_t transactionManager = 0x0E;
constexpr std::uint8_t login7 = 0x10;
constexpr std::uint8_t preLogin = 0x12;
}  // namespace packet_type

constexpr std::size_t packetHeaderSize = 8;
constexpr std::size_t defaultPacketSize = 4096;
constexpr std::size_t minimumPacketSize = 512;
constexpr std::size_t maximumPacketSize = 32767;
// A request bigger than this is taken for garbage rather than buffered.
constexpr std::size_t maximumMessageSize = std::size_t{64} * 1024 * 1024;

struct Message {
    std::uint8_t type = 0;
    Bytes payload;
};

// Reassembles messages from the packets of one connection. Packet ids are not checked:
// FreeTDS repeats them.
class PacketReader {
public:
    explicit PacketReader(ClientStream& stream) : stream_(stream) {}
    // nullopt when the client closed the connection; ProtocolError on a broken header.
    std::optional<Message> read();

private:
    ClientStream& stream_;
};

// Splits one message into packets of at most `packetSize` bytes, headers included. Without
// `endOfMessage` the last packet leaves the message open: a part sent while the work goes on.
Bytes frameMessage(std::uint8_t type, std::span<const std::uint8_t> payload, std::size_t packetSize,
                   std::uint16_t spid, bool endOfMessage = true);

}  // namespace standin
