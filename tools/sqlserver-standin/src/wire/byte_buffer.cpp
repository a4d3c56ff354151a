/*
 * Implements ByteReader's bounded little-endian reads and ByteWriter's appending writes. Wider
 * values are built from two calls of the next smaller width, low half first.
 */
#include "wire/byte_buffer.h"

#include <bit>

namespace standin {

std::span<const std::uint8_t> ByteReader::take(std::size_t count)
{
    // Checked before advancing, so a failed read leaves the position where it was.
    if (count > remaining())
        throw ProtocolError("field runs past the end of the packet");
    auto part = data_.subspan(position_, count);
    position_ += count;
    return part;
}

std::uint8_t ByteReader::u8()
{
    return take(1)[0];
}

std::uint16_t ByteReader::u16()
{
    auto b = take(2);
    // The first byte is the low one: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ByteReader::u32()
{
    auto b = take(4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

std::uint64_t ByteReader::u64()
{
    // Kept as a separate statement so the low half is read first; the two reads inside one |
    // expression would not be ordered.
    std::uint64_t low = u32();
    return low | std::uint64_t{u32()} << 32;
}

void ByteWriter::u16(std::uint16_t value)
{
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value)
{
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::u64(std::uint64_t value)
{
    u32(static_cast<std::uint32_t>(value));
    u32(static_cast<std::uint32_t>(value >> 32));
}

void ByteWriter::f64(double value)
{
    // Writes the raw IEEE 754 bits as a little-endian u64.
    u64(std::bit_cast<std::uint64_t>(value));
}

void ByteWriter::patchU16(std::size_t at, std::uint16_t value)
{
    // at() throws std::out_of_range when at + 1 is past the bytes written so far.
    bytes_.at(at) = static_cast<std::uint8_t>(value);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace standin
