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

// What the driver at hand can do about encryption.
struct DriverEncryption {
    bool alwaysEncryptsLogIn = false;  // Microsoft's drivers but the built-in one
    bool canDemandStrict = false;      // can speak TLS before any TDS
};

// After an encrypted log-on failed with the server reached (not refused, not timed out).
enum class AfterEncryptedFailure {
    EndWithTheFailure,       // TLS offered, or no telling: a failed handshake, never a retry without it
    LogOnWithoutTls,         // the server cannot encrypt, and it is this machine
    AskThenLogOnWithoutTls,  // the server cannot encrypt, and it is another machine
    EndNoCommonTls,          // old TLS only, and a driver that would repeat the same handshake
    LogOnStrict,             // the server demands TLS before any TDS, and the driver can
    EndStrictNeeded,         // the server demands TLS before any TDS, and the driver cannot
};

AfterEncryptedFailure afterEncryptedFailure(bool thisMachine, ServerEncryption probed,
                                            DriverEncryption driver = {});

}  // namespace famenu
