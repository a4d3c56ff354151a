/*
 * Winsock implementation of the loopback socket helpers: it opens listening and client TCP sockets
 * on IPv4 addresses, moves bytes with blocking recv/send, and shuts or closes them. The two
 * functions that create a socket first start Winsock once per process, and every accepted or
 * connected socket has Nagle's algorithm turned off. Handles travel as the portable Socket type
 * and are cast back to SOCKET at each call. Failures surface as kNoSocket, a zero-byte read or
 * false.
 */
#include "support/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace famenu::testing::loopback {
namespace {

void startWinsock()
{
    // The function-local static runs WSAStartup once, on the first call, even with several
    // threads. If the start fails, nothing is reported here; the following ::socket call then
    // returns INVALID_SOCKET.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET native(Socket socket)
{
    return static_cast<SOCKET>(socket);
}

// The relay passes small TDS packets one by one; Nagle would hold them back.
Socket withoutDelay(SOCKET socket)
{
    // A failed accept passes straight through as kNoSocket, so callers need only one check.
    if (socket == INVALID_SOCKET)
        return kNoSocket;
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return static_cast<Socket>(socket);
}

}  // namespace

// Binds port 0 so the system picks a free port, then reads the chosen one back with getsockname
// into port. Any failing step closes the socket and returns kNoSocket, leaving port untouched.
Socket listenOnFreePort(std::uint16_t& port, const char* listenAddress)
{
    startWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopbackAddress(0);
    address.sin_addr.s_addr = inet_addr(listenAddress);
    // length is both the size passed to bind and the in/out size for getsockname, which rewrites
    // address with the port actually bound.
    int length = sizeof address;
    if (socket == INVALID_SOCKET || ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket, 16) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket != INVALID_SOCKET)
            ::closesocket(socket);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return static_cast<Socket>(socket);
}

Socket acceptClient(Socket listening)
{
    return withoutDelay(::accept(native(listening), nullptr, nullptr));
}

Socket connectTo(std::uint16_t port, const char* connectAddress)
{
    startWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopbackAddress(port);
    // As in listenOnFreePort, connectAddress replaces the loopback address, so only the port comes
    // from loopbackAddress.
    address.sin_addr.s_addr = inet_addr(connectAddress);
    if (socket != INVALID_SOCKET &&
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return withoutDelay(socket);
    if (socket != INVALID_SOCKET)
        ::closesocket(socket);
    return kNoSocket;
}

std::size_t receiveSome(Socket socket, unsigned char* buffer, std::size_t size)
{
    const int n = ::recv(native(socket), reinterpret_cast<char*>(buffer), int(size), 0);
    // A closed peer (0) and an error (SOCKET_ERROR) both come back as 0, so callers treat either
    // one as the end of the stream.
    return n > 0 ? std::size_t(n) : 0;
}

bool sendAll(Socket socket, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // send may take fewer bytes than asked. The loop advances past what went out and sends the
        // rest, for example 16384 bytes going out as 10000 and then 6384.
        const int n = ::send(native(socket), reinterpret_cast<const char*>(data), int(size), 0);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// SD_BOTH ends both directions but keeps the handle, so a recv blocked on it in another thread can
// return while closeSocket is still to come.
void shutdownBoth(Socket socket)
{
    ::shutdown(native(socket), SD_BOTH);
}

void closeSocket(Socket socket)
{
    ::closesocket(native(socket));
}

}  // namespace famenu::testing::loopback
