#pragma once
// The SQL Server stand-ins that scripts/test-windows.sh starts for the Windows tests, found
// through the variables it sets: the server ("127.0.0.1,<port>") and the SA password.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace famenu::testing {

struct WineStandin {
    std::string server;  // as a user would type it
    std::uint16_t port = 0;
    std::string password;
};

// The stand-in the script named in variable; nullopt outside the script.
inline std::optional<WineStandin> wineStandin(const std::string& variable = "FAMENU_WINE_TEST_SERVER")
{
    const char* server = std::getenv(variable.c_str());
    const char* password = std::getenv("FAMENU_WINE_TEST_SA_PASSWORD");
    if (server == nullptr || password == nullptr)
        return std::nullopt;
    const std::string text = server;
    return WineStandin{text, static_cast<std::uint16_t>(std::stoi(text.substr(text.find(',') + 1))),
                       password};
}

}  // namespace famenu::testing
