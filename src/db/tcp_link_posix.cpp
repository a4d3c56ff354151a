#include "db/tcp_link.h"

#include <algorithm>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace famenu {
namespace {

constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};

int descriptor(std::uintptr_t socket)
{
    return static_cast<int>(socket);
}

bool waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

int connectWithin(const addrinfo& address, std::chrono::milliseconds timeout)
{
    const int fd =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return fd;
    int error = 0;
    socklen_t length = sizeof error;
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, timeout) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

TcpLink::TcpLink(const std::string& host, const std::string& port, std::chrono::milliseconds timeout)
    : socket_(kNoSocket), deadline_(std::chrono::steady_clock::now() + timeout)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        if (const int fd = connectWithin(*address, remaining()); fd >= 0) {
            socket_ = static_cast<std::uintptr_t>(fd);
            break;
        }
    }
    ::freeaddrinfo(addresses);
}

TcpLink::~TcpLink()
{
    if (connected())
        ::close(descriptor(socket_));
}

std::chrono::milliseconds TcpLink::remaining() const
{
    return std::max(std::chrono::milliseconds{0}, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline_ - std::chrono::steady_clock::now()));
}

bool TcpLink::connected() const
{
    return socket_ != kNoSocket;
}

bool TcpLink::sendAll(std::span<const std::uint8_t> bytes)
{
    while (connected() && !bytes.empty()) {
        if (!waitFor(descriptor(socket_), POLLOUT, remaining()))
            return false;
        const ssize_t sent = ::send(descriptor(socket_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return connected();
}

bool TcpLink::receiveExactly(std::span<std::uint8_t> bytes)
{
    while (connected() && !bytes.empty()) {
        if (!waitFor(descriptor(socket_), POLLIN, remaining()))
            return false;
        const ssize_t received = ::recv(descriptor(socket_), bytes.data(), bytes.size(), 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (received <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(received));
    }
    return connected();
}

}  // namespace famenu
