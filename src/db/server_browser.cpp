#include "db/server_browser.h"

#include "db/udp_exchange.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <chrono>

namespace famenu {
namespace {

constexpr std::uint8_t kUnicastInstanceRequest = 0x04;
constexpr std::uint8_t kServerResponse = 0x05;
constexpr std::size_t kResponseHeader = 3;  // the type and a 16-bit little-endian length
constexpr std::string_view kBrowserPort = "1434";
// Short: the browser answers at once or not at all, and the user waits meanwhile.
constexpr std::chrono::milliseconds kBrowserWait{1500};
constexpr unsigned long kLargestPort = 65535;

// "key;value;key;value;...": the value of the first key equal to `key`, without regard to case.
std::optional<std::string_view> valueOf(std::string_view pairs, std::string_view key)
{
    while (!pairs.empty()) {
        const auto keyEnd = pairs.find(';');
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = pairs.substr(0, keyEnd);
        pairs.remove_prefix(keyEnd + 1);
        const auto valueEnd = pairs.find(';');
        const std::string_view value = pairs.substr(0, valueEnd);
        if (equalsIgnoringCase(name, key))
            return value;
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        pairs.remove_prefix(valueEnd + 1);
    }
    return std::nullopt;
}

bool isPort(std::string_view text)
{
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long port = std::stoul(std::string(text));
    return port >= 1 && port <= kLargestPort;
}

}  // namespace

std::vector<std::uint8_t> instanceRequest(std::string_view instance)
{
    std::vector<std::uint8_t> request;
    request.reserve(instance.size() + 2);
    request.push_back(kUnicastInstanceRequest);
    for (const char c : instance)
        request.push_back(static_cast<std::uint8_t>(c));
    request.push_back(0);
    return request;
}

std::optional<std::string> instanceTcpPort(std::span<const std::uint8_t> answer, std::string_view instance)
{
    if (answer.size() < kResponseHeader || answer[0] != kServerResponse)
        return std::nullopt;
    const std::size_t length = answer[1] | (std::size_t{answer[2]} << 8);
    if (length > answer.size() - kResponseHeader)
        return std::nullopt;
    const std::string text(answer.begin() + kResponseHeader,
                           answer.begin() + kResponseHeader + static_cast<std::ptrdiff_t>(length));
    const auto name = valueOf(text, "InstanceName");
    const auto port = valueOf(text, "tcp");
    if (!name || !equalsIgnoringCase(*name, instance) || !port || !isPort(*port))
        return std::nullopt;
    return std::string(*port);
}

std::optional<std::string> lookUpInstancePort(const std::string& host, std::string_view instance)
{
    const std::vector<std::uint8_t> answer =
        udpExchange(host, std::string(kBrowserPort), instanceRequest(instance), kBrowserWait);
    return instanceTcpPort(answer, instance);
}

}  // namespace famenu
