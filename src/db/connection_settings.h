#pragma once
// What a log-on is given: the server, the account and the database to open on, and the
// user's consent where the password would cross the network merely obfuscated.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace famenu {

struct ConnectionSettings {
    std::string server;  // as the user typed it: "(local)", "host,port", "host\\inst", "tcp:host"
    std::string user;
    std::string password;
    std::string database;  // "master" when the connection is opened
};

// An unreachable server must not freeze the window for minutes.
inline constexpr int kLoginTimeoutSeconds = 15;

// Why a log-on to another machine might send the password merely obfuscated.
enum class EncryptionDoubt {
    CannotEncrypt,  // the server offers no TLS, or only one older than current clients speak
    CannotConfirm,  // the server could not be asked (a driver that cannot insist is next)
};

// Asked, with the server as the user typed it, before a log-on to another machine whose
// encryption is in doubt: true lets the password cross the network merely obfuscated. An
// empty function answers No.
using ObfuscatedLogOnConsent = std::function<bool(std::string_view server, EncryptionDoubt doubt)>;

// The user answered No: nothing of the log-in was sent.
class LogOnDeclined : public std::runtime_error {
public:
    LogOnDeclined() : std::runtime_error("log-on declined: the server cannot encrypt") {}
};

}  // namespace famenu
