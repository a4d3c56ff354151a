/*
 * Reads and writes the client connection either straight on the socket or through a TlsSession.
 * Decrypted bytes are buffered in plain_, with plainRead_ marking how much has been handed out.
 * readExact drains that buffer first and pulls whole TLS records through readRecord when
 * encrypting. encryptWith and stopEncrypting switch modes; bytes already decrypted are still
 * served before plain socket reads resume.
 */
#include "wire/client_stream.h"

#include <algorithm>
#include <array>

namespace standin {
namespace {

// A TLS record header is type, two version bytes and a two-byte big-endian length.
constexpr std::size_t kRecordHeaderSize = 5;
// The largest record TLS 1.2 allows: 2^14 bytes of data plus room for compression and MAC.
constexpr std::size_t kMaximumRecordBody = 16384 + 2048;

}  // namespace

bool ClientStream::readExact(std::span<std::uint8_t> buffer)
{
    // Fast path: no TLS and nothing left buffered.
    if (!tls_ && plainRead_ == plain_.size())
        return socket_.readExact(buffer);
    std::size_t done = 0;
    while (done < buffer.size()) {
        // Once the buffer is drained it is reset. Without TLS the rest is read straight from the
        // socket.
        if (plainRead_ == plain_.size()) {
            plain_.clear();
            plainRead_ = 0;
            if (!tls_)
                return socket_.readExact(buffer.subspan(done));
            // A record may decrypt to no data at all, so the loop checks again instead of copying.
            if (!readRecord())
                return false;
            continue;
        }
        const std::size_t n = std::min(buffer.size() - done, plain_.size() - plainRead_);
        std::copy_n(plain_.begin() + static_cast<std::ptrdiff_t>(plainRead_), n,
                    buffer.begin() + static_cast<std::ptrdiff_t>(done));
        plainRead_ += n;
        done += n;
    }
    return true;
}

bool ClientStream::readRecord()
{
    std::array<std::uint8_t, kRecordHeaderSize> header{};
    if (!socket_.readExact(header))
        return false;
    // Big-endian length from header bytes 3 and 4: 0x40 0x00 gives 16384.
    const std::size_t bodySize = static_cast<std::size_t>(header[3]) << 8 | header[4];
    if (bodySize > kMaximumRecordBody)
        throw ProtocolError("impossible TLS record length");
    // The whole record, header included, is handed to decrypt.
    Bytes record(header.begin(), header.end());
    record.resize(kRecordHeaderSize + bodySize);
    if (!socket_.readExact(std::span(record).subspan(kRecordHeaderSize)))
        return false;
    const Bytes plain = tls_->decrypt(record);
    plain_.insert(plain_.end(), plain.begin(), plain.end());
    // Data from the record that closes the session is still buffered, but false ends the current
    // read.
    return !tls_->closedByPeer();
}

void ClientStream::writeAll(std::span<const std::uint8_t> data)
{
    if (!tls_)
        return socket_.writeAll(data);
    socket_.writeAll(tls_->encrypt(data));
}

bool ClientStream::waitReadable(std::chrono::milliseconds timeout)
{
    // Buffered decrypted bytes count as readable without waiting on the socket.
    return plainRead_ < plain_.size() || socket_.waitReadable(timeout);
}

void ClientStream::encryptWith(std::unique_ptr<TlsSession> session)
{
    tls_ = std::move(session);
}

void ClientStream::stopEncrypting()
{
    tls_.reset();
}

}  // namespace standin
