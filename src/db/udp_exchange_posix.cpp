#include "db/udp_exchange.h"

#include <algorithm>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace famenu {
namespace {

constexpr std::size_t kLargestDatagram = 65535;

}  // namespace

std::vector<std::uint8_t> udpExchange(const std::string& host, const std::string& port,
                                      std::span<const std::uint8_t> request, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return {};
    const int fd =
        ::socket(addresses->ai_family, addresses->ai_socktype | SOCK_CLOEXEC, addresses->ai_protocol);
    // Connected, so that only the asked address's answer is received.
    const bool ready = fd >= 0 && ::connect(fd, addresses->ai_addr, addresses->ai_addrlen) == 0 &&
                       ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size());
    ::freeaddrinfo(addresses);

    std::vector<std::uint8_t> answer;
    while (ready) {
        const auto left =
            std::max(std::chrono::milliseconds{0}, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       deadline - std::chrono::steady_clock::now()));
        pollfd entry{fd, POLLIN, 0};
        const int polled = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        answer.resize(kLargestDatagram);
        const ssize_t received = ::recv(fd, answer.data(), answer.size(), 0);
        answer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
        break;
    }
    if (fd >= 0)
        ::close(fd);
    return answer;
}

}  // namespace famenu
