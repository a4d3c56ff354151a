#include "db/udp_exchange.h"

#include "db/winsock_win32.h"

#include <winsock2.h>
#include <algorithm>
#include <ws2tcpip.h>

namespace famenu {
namespace {

constexpr int kLargestDatagram = 65535;

}  // namespace

std::vector<std::uint8_t> udpExchange(const std::string& host, const std::string& port,
                                      std::span<const std::uint8_t> request, std::chrono::milliseconds wait)
{
    if (!winsockStarted())
        return {};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return {};
    const SOCKET socket = ::socket(addresses->ai_family, addresses->ai_socktype, addresses->ai_protocol);
    // Connected, so that only the asked address's answer is received.
    const bool ready = socket != INVALID_SOCKET &&
                       ::connect(socket, addresses->ai_addr, static_cast<int>(addresses->ai_addrlen)) == 0 &&
                       ::send(socket, reinterpret_cast<const char*>(request.data()),
                              static_cast<int>(request.size()), 0) == static_cast<int>(request.size());
    freeaddrinfo(addresses);

    std::vector<std::uint8_t> answer;
    if (ready) {
        const auto left =
            std::max(std::chrono::milliseconds{0}, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       deadline - std::chrono::steady_clock::now()));
        WSAPOLLFD entry{socket, POLLRDNORM, 0};
        if (WSAPoll(&entry, 1, static_cast<INT>(left.count())) > 0) {
            answer.resize(kLargestDatagram);
            const int received = ::recv(socket, reinterpret_cast<char*>(answer.data()), kLargestDatagram, 0);
            answer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
        }
    }
    if (socket != INVALID_SOCKET)
        closesocket(socket);
    return answer;
}

}  // namespace famenu
