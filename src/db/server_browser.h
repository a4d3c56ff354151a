#pragma once
// The server's browser service (UDP port 1434): the TCP port of a named instance, asked as
// the drivers ask it, so that the encryption probe talks to the server the driver will.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// The unicast request for one instance, and the port its answer gives: apart from the
// socket for tests. nullopt for an answer that is not one for that instance over TCP.
std::vector<std::uint8_t> instanceRequest(std::string_view instance);
std::optional<std::string> instanceTcpPort(std::span<const std::uint8_t> answer, std::string_view instance);

// Asks host's browser service, waiting briefly; nullopt when it does not answer (as it
// does not for an instance it does not know) or answers without a TCP port.
std::optional<std::string> lookUpInstancePort(const std::string& host, std::string_view instance);

}  // namespace famenu
