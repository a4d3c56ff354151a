#include "db/tcp_link.h"

#include "db/winsock_win32.h"

#include <winsock2.h>
#include <algorithm>
#include <ws2tcpip.h>

namespace famenu {
namespace {

constexpr std::uintptr_t kNoSocket = INVALID_SOCKET;

SOCKET handle(std::uintptr_t socket)
{
    return static_cast<SOCKET>(socket);
}

bool waitFor(SOCKET socket, short events, std::chrono::milliseconds timeout)
{
    WSAPOLLFD entry{socket, events, 0};
    return WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) > 0 &&
           (entry.revents & (events | POLLHUP)) != 0;
}

SOCKET connectWithin(const addrinfo& address, std::chrono::milliseconds timeout)
{
    const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket == INVALID_SOCKET)
        return INVALID_SOCKET;
    u_long nonBlocking = 1;
    // FIONBIO is an unsigned constant, ioctlsocket's command a signed one.
    ioctlsocket(socket, static_cast<long>(FIONBIO), &nonBlocking);
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0)
        return socket;
    int error = 0;
    int length = sizeof error;
    if (WSAGetLastError() == WSAEWOULDBLOCK && waitFor(socket, POLLWRNORM, timeout) &&
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error == 0)
        return socket;
    closesocket(socket);
    return INVALID_SOCKET;
}

}  // namespace

TcpLink::TcpLink(const std::string& host, const std::string& port, std::chrono::milliseconds timeout)
    : socket_(kNoSocket), deadline_(std::chrono::steady_clock::now() + timeout)
{
    if (!winsockStarted())
        return;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        if (const SOCKET socket = connectWithin(*address, remaining()); socket != INVALID_SOCKET) {
            socket_ = static_cast<std::uintptr_t>(socket);
            break;
        }
    }
    freeaddrinfo(addresses);
}

TcpLink::~TcpLink()
{
    if (connected())
        closesocket(handle(socket_));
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
        if (!waitFor(handle(socket_), POLLWRNORM, remaining()))
            return false;
        const int sent = ::send(handle(socket_), reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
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
        if (!waitFor(handle(socket_), POLLRDNORM, remaining()))
            return false;
        const int received =
            ::recv(handle(socket_), reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (received <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(received));
    }
    return connected();
}

}  // namespace famenu
