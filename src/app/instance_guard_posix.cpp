#include "app/instance_guard.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A socket bound in the abstract namespace: binding is atomic, there is no file, and
// the kernel frees the name the moment the holder's process ends, even by SIGKILL.
namespace famenu {

struct InstanceGuard::Impl {
    std::string name;
    int socket = -1;
};

InstanceGuard::InstanceGuard(std::string name) : impl_(std::make_unique<Impl>())
{
    impl_->name = std::move(name);
}

InstanceGuard::~InstanceGuard()
{
    if (impl_->socket >= 0)
        ::close(impl_->socket);
}

bool InstanceGuard::acquire()
{
    if (impl_->socket >= 0)
        return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;  // cannot tell: better to run than to refuse
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(impl_->name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, impl_->name.data(), length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return false;
    }
    impl_->socket = fd;
    return true;
}

std::string instanceNameOf(std::string_view deliverable)
{
    return "famenu-repair/" + std::string(deliverable) + "/" + std::to_string(::getuid());
}

}  // namespace famenu
