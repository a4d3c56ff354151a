#pragma once
// The stand-in's browser service: answers the unicast instance request of SQL Server's
// resolution protocol on a UDP address, for one instance name, with the stand-in's TCP
// port, as SQL Server Browser does on UDP 1434. An unknown name gets no answer, as there.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace standin {

// The answer for `instance` at `tcpPort`: the response type, its length and the text.
std::string browserAnswer(const std::string& instance, std::uint16_t tcpPort);

class Browser {
public:
    // Binds host:port (UDP) and answers from a thread of its own until destroyed. Throws
    // std::runtime_error when the address cannot be bound, or when it is beyond loopback and
    // `beyondLoopback` does not allow that.
    Browser(const std::string& host, std::uint16_t port, std::string instance, std::uint16_t tcpPort,
            bool beyondLoopback = false);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void answerLoop();

    std::string instance_;
    std::uint16_t tcpPort_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace standin
