#include "backup/backup_device.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace standin {
namespace {

// Windows' numbers and words, which the server puts in its message.
[[noreturn]] void notFound()
{
    throw DeviceUnavailable(2, "The system cannot find the file specified.");
}

[[noreturn]] void accessDenied()
{
    throw DeviceUnavailable(5, "Access is denied.");
}

[[noreturn]] void tooLarge()
{
    throw DeviceUnavailable(8, "Not enough memory resources are available to process this command.");
}

// True when `path` is `folder` itself or lies below it, both lexically normal.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto [left, right] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return left == folder.end() || (std::next(left) == folder.end() && left->empty());
}

}  // namespace

std::filesystem::path openableDevice(const std::string& name, const std::filesystem::path& folder,
                                     DeviceUse use)
{
    const std::filesystem::path given(name);
    if (name.empty())
        notFound();
    // No way up: a name that climbs is refused whether or not it would come back.
    if (std::ranges::any_of(given, [](const std::filesystem::path& part) { return part == ".."; }))
        accessDenied();
    std::error_code error;
    const std::filesystem::path base = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        accessDenied();
    std::filesystem::path path;
    if (given.is_absolute()) {
        path = given.lexically_normal();
        if (!inside(path, base))
            accessDenied();
    } else {
        path = (base / given).lexically_normal();
    }
    if (path == base || path.filename().empty())
        accessDenied();
    std::filesystem::create_directories(base, error);
    // A link inside the folder may not lead out of it, nor a link to nothing: writing through
    // it would make its target wherever that is.
    std::error_code realError;
    const std::filesystem::path real =
        std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))
            ? std::filesystem::canonical(path, realError)
            : std::filesystem::weakly_canonical(path, realError);
    std::error_code baseError;
    const std::filesystem::path realBase = std::filesystem::weakly_canonical(base, baseError);
    if (realError || baseError || !inside(real, realBase) || real == realBase)
        accessDenied();

    const std::filesystem::file_status status = std::filesystem::status(real, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (use == DeviceUse::Read)
            notFound();
        return path;
    }
    if (status.type() != std::filesystem::file_type::regular)
        accessDenied();
    if (use == DeviceUse::Read && std::filesystem::file_size(real, error) > kLargestMedia)
        tooLarge();
    return path;
}

}  // namespace standin
