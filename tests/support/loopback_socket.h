#pragma once
// The few socket calls the wire recorder makes, over BSD sockets or Winsock: TCP on
// loopback addresses only (127.0.0.1, and 127.0.0.2 to stand for another machine).
#include <cstddef>
#include <cstdint>

namespace famenu::testing::loopback {

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// Listens on a free port of `address` (dotted IPv4) and puts it in `port`; kNoSocket on failure.
Socket listenOnFreePort(std::uint16_t& port, const char* address = "127.0.0.1");
// The next client, or kNoSocket once the listening socket is closed or failing.
Socket acceptClient(Socket listening);
Socket connectTo(std::uint16_t port, const char* address = "127.0.0.1");

// Up to `size` bytes; 0 at the end of the stream or on failure.
std::size_t receiveSome(Socket socket, unsigned char* buffer, std::size_t size);
bool sendAll(Socket socket, const unsigned char* data, std::size_t size);
// Ends blocked calls on the socket in every thread.
void shutdownBoth(Socket socket);
void closeSocket(Socket socket);

}  // namespace famenu::testing::loopback
