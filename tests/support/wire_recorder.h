#pragma once
// A relay on 127.0.0.1 between the ODBC driver and a server that keeps every byte each
// way, so that a test sees what crossed the wire. It can also spoil the server's TLS
// handshake, to stand for a server whose handshake fails.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace famenu::testing {

enum class Relay {
    Faithful,
    // Every TLS handshake packet from the server (PRELOGIN type 0x12) arrives with its
    // payload inverted: the client's TLS library must refuse it.
    SpoilTlsHandshake,
    // The same for the first connection only, as a handshake broken once on the way: the
    // connections after it pass faithfully.
    SpoilFirstTlsHandshake,
};

class WireRecorder {
public:
    // The relay listens on listenAddress: 127.0.0.2 stands for another machine.
    explicit WireRecorder(std::uint16_t serverPort, Relay relay = Relay::Faithful,
                          std::string listenAddress = "127.0.0.1");
    ~WireRecorder();  // ends every relayed connection
    WireRecorder(const WireRecorder&) = delete;
    WireRecorder& operator=(const WireRecorder&) = delete;

    std::string serverText() const;  // "<listen address>,<port>" of the relay, as a user types it

    // Everything each side sent so far, the relayed connections one after another.
    std::string fromClient() const;
    std::string fromServer() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How a text crosses the wire in TDS: UTF-16LE, and in LOGIN7's password field also
// each byte with its nibbles swapped and XORed with 0xA5.
std::string utf16le(std::string_view utf8);
std::string obfuscatedAsInLogin7(std::string_view utf8);

}  // namespace famenu::testing
