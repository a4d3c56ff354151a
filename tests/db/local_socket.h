#pragma once
// A socket on 127.0.0.1 for the tests of servers that cannot be reached: closed again at
// once, or listening and never answering (the kernel completes the connection).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace famenu::testing {

class LocalSocket {
public:
    explicit LocalSocket(bool listening)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(fd_, 4) != 0))
            ADD_FAILURE() << "no local socket";
        port_ = ntohs(address.sin_port);
        if (!listening)
            close();
    }
    ~LocalSocket() { close(); }
    std::string serverText() const { return "127.0.0.1," + std::to_string(port_); }

private:
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace famenu::testing
