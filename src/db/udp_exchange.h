#pragma once
// One UDP question and its answer, outside the ODBC driver: the browser service's. One
// file per platform defines it.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace famenu {

// Sends request to host:port and returns the first datagram that comes back from there
// within wait; empty when none does.
std::vector<std::uint8_t> udpExchange(const std::string& host, const std::string& port,
                                      std::span<const std::uint8_t> request, std::chrono::milliseconds wait);

}  // namespace famenu
