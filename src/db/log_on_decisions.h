#pragma once
// What a log-on does about encryption at each turn, decided from what the server's own
// answer (the probe) and the place of the server tell.
#include "db/connection_settings.h"
#include "db/server_encryption_probe.h"

#include <optional>

namespace famenu {

// Before a driver that cannot insist on encryption sends the password to another machine:
// the doubt to put to the user first, or nullopt when the server was seen offering TLS,
// which that driver then uses for the log-in record.
std::optional<EncryptionDoubt> doubtBeforeDriverThatCannotInsist(ServerEncryption probed);

// After an encrypted log-on failed with the server reached (not refused, not timed out).
enum class AfterEncryptedFailure {
    EndWithTheFailure,       // TLS offered, or no telling: a failed handshake, never a retry without it
    LogOnWithoutTls,         // the server cannot encrypt, and it is this machine
    AskThenLogOnWithoutTls,  // the server cannot encrypt, and it is another machine
};

AfterEncryptedFailure afterEncryptedFailure(bool thisMachine, ServerEncryption probed);

}  // namespace famenu
