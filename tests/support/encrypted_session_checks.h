#pragma once
// The checks of an encrypted log-in that the Linux and the Windows tests share: the
// tool's own session through a WireRecorder, and what the recorder saw of it.
#include "support/wire_recorder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace famenu::testing {

// Opens the process connection as the login window does, reads the account list,
// switches to QMDATA_001_2008 of the sample data and repairs it from month 3; each step
// that goes wrong fails the test. Closes the connection at the end.
void logOnListAndRepair(const std::string& serverText, const std::string& password);
// The same against another machine that cannot encrypt: the question comes first, once,
// and is answered Yes.
void logOnListAndRepairAfterYes(const std::string& serverText, const std::string& password);

struct WireExpectation {
    bool obfuscatedPassword;  // LOGIN7's password field readable on the wire
    bool sessionInClear;      // the statements one way, the results the other
};

// Both directions carry bytes, and where the session is not in clear, TLS records: a
// recording that missed the session cannot pass for an encrypted one.
bool hasTlsRecords(const std::string& bytes);

// The types of the TDS packets in a recording without TLS, in order.
std::vector<unsigned char> packetTypes(const std::string& bytes);

// The password never crosses in clear; the rest as expected.
void expectOnTheWire(const WireRecorder& wire, const std::string& password, WireExpectation expected);

// A log-on through a relay that spoils the server's TLS handshake: refused at once, with
// a message that names the encryption, and no second attempt without it.
void expectSpoiledHandshakeIsNamed(std::uint16_t serverPort, const std::string& password);

}  // namespace famenu::testing
