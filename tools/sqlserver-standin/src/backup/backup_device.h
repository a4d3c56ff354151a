#pragma once
// Which file a client's backup device name may lead to: only a regular file inside the server's
// backup folder, as a service account that may write nowhere else. Everything else is a device
// the server cannot open, with the operating system's error it names in message 3201.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace standin {

// The largest media the stand-in reads: it holds a whole file in memory.
inline constexpr std::uintmax_t kLargestMedia = std::uintmax_t{256} * 1024 * 1024;

// The device cannot be opened; the error as Windows numbers and words it.
class DeviceUnavailable : public std::runtime_error {
public:
    DeviceUnavailable(int osError, const std::string& osText) : std::runtime_error(osText), osError_(osError)
    {
    }
    int osError() const { return osError_; }

private:
    int osError_;
};

enum class DeviceUse { Read, Write };

// The file to open for `name`, relative to `folder` or an absolute path inside it (as the
// history records it). Throws DeviceUnavailable for a name that leaves the folder, for what is
// not a regular file, and, to read, for a file that is missing or larger than kLargestMedia.
std::filesystem::path openableDevice(const std::string& name, const std::filesystem::path& folder,
                                     DeviceUse use);

}  // namespace standin
