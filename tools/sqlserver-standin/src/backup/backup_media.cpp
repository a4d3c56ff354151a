#include "backup/backup_media.h"

#include "backup/backup_device.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <openssl/evp.h>
#include <stdexcept>
#include <string_view>

namespace standin {
namespace {

// Each magic is written bare, without length or terminator, so the reader matches its exact bytes:
// a file that does not start with the media magic is no media at all, while a later position
// without the set magic is damage.
constexpr std::string_view kMediaMagic = "SQLSTANDIN-MEDIA";
constexpr std::string_view kSetMagic = "SQLSTANDIN-SET01";
constexpr std::size_t kDigestSize = 32;

using Digest = std::array<std::uint8_t, kDigestSize>;

// Only the image is hashed, not its header, so a set whose header reads but whose image was
// changed fails the comparison in readBackupMedia.
Digest sha256(const Image& image)
{
    Digest digest{};
    unsigned int size = 0;
    EVP_Digest(image.data(), image.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

// Lowest byte first: 0x0102 in two bytes gives 02 01. Bits above `bytes` bytes are dropped.
void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A text is its byte length in two bytes, then its bytes with no terminator.
void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    putNumber(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

// Walks a buffer it borrows, from position 0; every read first checks the bytes left and throws
// runtime_error when too few remain.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ == bytes_.size(); }
    // Advances only on a match, so a failed check leaves the position where it was.
    bool startsWith(std::string_view magic)
    {
        if (bytes_.size() - at_ < magic.size() ||
            !std::equal(magic.begin(), magic.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_)))
            return false;
        at_ += magic.size();
        return true;
    }
    // The reverse of putNumber: byte i fills bits 8*i and up.
    std::uint64_t number(int bytes)
    {
        need(static_cast<std::size_t>(bytes));
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return value;
    }
    std::string text()
    {
        const auto size = static_cast<std::size_t>(number(2));
        need(size);
        std::string out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return out;
    }
    std::vector<std::uint8_t> take(std::size_t size)
    {
        need(size);
        std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return out;
    }

private:
    void need(std::size_t size) const
    {
        if (bytes_.size() - at_ < size)
            throw std::runtime_error("the backup set is cut short");
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<BackupMedia> readBackupMedia(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the file");
    // Read no further than the largest media: a file that grows without end, or a device,
    // must not take the server's memory.
    std::vector<std::uint8_t> bytes;
    std::array<char, 65536> chunk{};
    // Also admits the last partial chunk: read fails on it, but gcount still holds what arrived,
    // so a 70000-byte file gives 65536 and then 4464 bytes.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
        // Checked after each chunk, so at most one chunk beyond the limit is ever held.
        if (bytes.size() > kLargestMedia)
            throw std::runtime_error("the file is larger than any media the server reads");
    }
    Reader reader(bytes);
    if (!reader.startsWith(kMediaMagic))
        return std::nullopt;
    BackupMedia media;
    media.mediaName = reader.text();
    // Sets must fill the buffer exactly; any trailing bytes that do not start with the set magic
    // fail the whole read, not just the last set.
    while (!reader.atEnd()) {
        if (!reader.startsWith(kSetMagic))
            throw std::runtime_error("a backup set is damaged");
        BackupSet set;
        set.header.database = reader.text();
        set.header.name = reader.text();
        const auto flags = reader.number(1);
        set.header.copyOnly = (flags & 1U) != 0;
        set.header.checksum = (flags & 2U) != 0;
        // The declared size is trusted only after take has checked it against the bytes left.
        const auto size = static_cast<std::size_t>(reader.number(8));
        const std::vector<std::uint8_t> digest = reader.take(kDigestSize);
        set.image = reader.take(size);
        const Digest actual = sha256(set.image);
        if (!std::equal(actual.begin(), actual.end(), digest.begin()))
            throw std::runtime_error("the checksum of a backup set does not match");
        media.sets.push_back(std::move(set));
    }
    return media;
}

// The media header alone; each set follows it as encodeSetHeader's bytes and then the image.
std::vector<std::uint8_t> encodeMediaHeader(const std::string& mediaName)
{
    std::vector<std::uint8_t> out(kMediaMagic.begin(), kMediaMagic.end());
    putText(out, mediaName);
    return out;
}

// The header records this image's size and digest, so the caller must write exactly this image
// right after it.
std::vector<std::uint8_t> encodeSetHeader(const BackupSetHeader& header, const Image& image)
{
    std::vector<std::uint8_t> out(kSetMagic.begin(), kSetMagic.end());
    putText(out, header.database);
    putText(out, header.name);
    putNumber(out, (header.copyOnly ? 1U : 0U) | (header.checksum ? 2U : 0U), 1);
    putNumber(out, image.size(), 8);
    const Digest digest = sha256(image);
    out.insert(out.end(), digest.begin(), digest.end());
    return out;
}

}  // namespace standin
