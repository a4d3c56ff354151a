/*
 * BSD-socket side of the loopback helpers. Sockets are IPv4 TCP opened with SOCK_CLOEXEC, each
 * connected socket has Nagle turned off, and accept, recv and send are retried when a signal
 * interrupts them. Failures come back as kNoSocket, 0 or false, never as errno.
 */
#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace famenu::testing::loopback {
namespace {

// The loopback address is a default; both callers overwrite it with the dotted address they were
// given.
sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The relay passes small TDS packets one by one; Nagle would hold them back.
Socket withoutDelay(int fd)
{
    // A failed accept passes through as kNoSocket.
    if (fd < 0)
        return kNoSocket;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

// Binding port 0 lets the system pick a free port, which getsockname then reads back. If any step
// fails, the descriptor is closed before kNoSocket is returned.
Socket listenOnFreePort(std::uint16_t& port, const char* listenAddress)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(0);
    address.sin_addr.s_addr = inet_addr(listenAddress);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return fd;
}

Socket acceptClient(Socket listening)
{
    // Retried only on EINTR. Any other failure, such as a listening socket shut down, gives
    // kNoSocket.
    int fd = -1;
    do
        fd = ::accept4(int(listening), nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return withoutDelay(fd);
}

Socket connectTo(std::uint16_t port, const char* connectAddress)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(port);
    address.sin_addr.s_addr = inet_addr(connectAddress);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return withoutDelay(fd);
    if (fd >= 0)
        ::close(fd);
    return kNoSocket;
}

std::size_t receiveSome(Socket socket, unsigned char* buffer, std::size_t size)
{
    for (;;) {
        // 0 means end of stream. Errors other than EINTR also return 0, so callers treat both
        // alike.
        const ssize_t n = ::recv(int(socket), buffer, size, 0);
        if (n >= 0)
            return std::size_t(n);
        if (errno != EINTR)
            return 0;
    }
}

bool sendAll(Socket socket, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE. Partial sends
        // advance the pointer until all bytes are out.
        const ssize_t n = ::send(int(socket), data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// SHUT_RDWR wakes any thread blocked in recv or accept on this socket.
void shutdownBoth(Socket socket)
{
    ::shutdown(int(socket), SHUT_RDWR);
}

void closeSocket(Socket socket)
{
    ::close(int(socket));
}

}  // namespace famenu::testing::loopback
