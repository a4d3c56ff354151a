/*
 * Answers the browser's unicast instance request for one instance over UDP. The constructor
 * resolves and binds the address, refuses a bind beyond loopback unless that is allowed, and
 * records the port actually bound; only then does it start answerLoop on a thread of its own. The
 * destructor sets stopping_, which the loop sees within one poll timeout, joins the thread and
 * only then closes the socket, so the thread never polls a closed descriptor.
 */
#include "server/browser.h"

#include "wire/socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {
namespace {

constexpr std::uint8_t kUnicastInstanceRequest = 0x04;
constexpr std::uint8_t kServerResponse = 0x05;
// The poll timeout, and so the longest the destructor waits for the loop to notice stopping_.
constexpr int kStopCheckMs = 100;

// Compares byte by byte, ignoring case. The unsigned char cast keeps tolower defined for bytes
// above 127.
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The length is two bytes, low byte first: a 60-byte text gives 0x05, 0x3C, 0x00, followed by the
// text.
std::string browserAnswer(const std::string& instance, std::uint16_t tcpPort)
{
    const std::string text = "ServerName;STANDIN;InstanceName;" + instance +
                             ";IsClustered;No;Version;16.0.4096.0;tcp;" + std::to_string(tcpPort) + ";;";
    std::string answer;
    answer += static_cast<char>(kServerResponse);
    answer += static_cast<char>(text.size() & 0xFF);
    answer += static_cast<char>(text.size() >> 8);
    return answer + text;
}

Browser::Browser(const std::string& host, std::uint16_t port, std::string instance, std::uint16_t tcpPort,
                 bool beyondLoopback)
    : instance_(std::move(instance)), tcpPort_(tcpPort)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses) != 0)
        throw std::runtime_error("browser: cannot resolve " + host);
    // Only the first resolved address is used.
    fd_ = ::socket(addresses->ai_family, addresses->ai_socktype | SOCK_CLOEXEC, addresses->ai_protocol);
    const bool bound = fd_ >= 0 && ::bind(fd_, addresses->ai_addr, addresses->ai_addrlen) == 0;
    // errno is saved here because freeaddrinfo and close can change it.
    const int error = errno;
    ::freeaddrinfo(addresses);
    if (!bound) {
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("browser: cannot bind UDP " + host + ":" + service + ": " +
                                 std::strerror(error));
    }
    // A browser answers anyone who asks, with more than was asked: beyond loopback it would
    // tell the network where the server is and lend itself to reflected floods.
    if (!beyondLoopback && !isBoundToLoopback(fd_)) {
        ::close(fd_);
        throw std::runtime_error("browser: " + host +
                                 " is beyond loopback; --browser-beyond-loopback lets it answer there");
    }
    // When port 0 was asked for, the system picks a free port; getsockname reads which one it was,
    // for port().
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    // Started last, so the thread finds fd_ and port_ already set.
    thread_ = std::thread([this] { answerLoop(); });
}

Browser::~Browser()
{
    stopping_ = true;
    thread_.join();
    ::close(fd_);
}

void Browser::answerLoop()
{
    std::array<char, 1024> request{};
    while (!stopping_) {
        pollfd entry{fd_, POLLIN, 0};
        // A timeout or a failed poll just goes round again, so stopping_ is checked at least every
        // kStopCheckMs.
        if (::poll(&entry, 1, kStopCheckMs) <= 0)
            continue;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(fd_, request.data(), request.size(), 0,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The request: its type, then the instance name ended by a zero.
        if (received < 2 || request[0] != static_cast<char>(kUnicastInstanceRequest))
            continue;
        // The name runs to the first zero byte or, when there is none, to the end of what arrived.
        // A different name gets no answer.
        const auto nameEnd = std::find(request.begin() + 1, request.begin() + received, '\0');
        if (!sameName(std::string(request.begin() + 1, nameEnd), instance_))
            continue;
        const std::string answer = browserAnswer(instance_, tcpPort_);
        ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

}  // namespace standin
