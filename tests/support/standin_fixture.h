#pragma once
// An in-process SQL Server stand-in for tests that go through the real ODBC driver:
// a fresh server on 127.0.0.1 (a free port) holding the sample data, per instance.
#include "db/db_connection.h"
#include "db/result_set.h"
#include "engine/engine.h"
#include "server/server.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu::testing {

// A password with ';' and '}' so that every test also proves the connection string quoting.
inline constexpr std::string_view kStandinSaPassword = "Demo;2008}";

struct StandinConfig {
    std::string saPassword = std::string(kStandinSaPassword);
    bool sampleData = true;  // run the scripts of sample-data/ at start
    // As a stock SQL Server: TLS offered, the log-in record encrypted at least.
    standin::EncryptionSetting encryption = standin::EncryptionSetting::Login;
    standin::ServerVersion version = standin::currentServerVersion();  // the release it plays
    std::optional<standin::ServerVersion> preLoginVersion =
        std::nullopt;  // its PRELOGIN answer's, if another
};

// The sample scripts in the order they must run: qmsystem.sql, then the others by name.
std::vector<std::filesystem::path> sampleDataScripts();

class StandinFixture {
public:
    explicit StandinFixture(StandinConfig config = {});
    ~StandinFixture();
    StandinFixture(const StandinFixture&) = delete;
    StandinFixture& operator=(const StandinFixture&) = delete;

    std::uint16_t port() const;
    std::string serverText() const;  // "127.0.0.1,<port>", as a user would type it
    const std::string& saPassword() const { return config_.saPassword; }
    ConnectionSettings settings(std::string database = "master") const;  // as sa

    // SQL texts of every batch received so far, from every connection, in order.
    std::vector<std::string> batches() const;
    void clearLog();

    void failWhen(const std::string& regex, standin::ServerMessage error);
    void dropWhen(const std::string& regex);
    void delayWhen(const std::string& regex, std::chrono::milliseconds delay);
    void clearFaults();

    // Set-up data straight into the engine (GO-separated T-SQL); fails the test on error.
    void runScript(std::string_view script);

    // Reads through a connection of its own (what other sessions see, i.e. committed
    // data); its batches appear in the log too.
    ResultSet queryOnSecondConnection(std::string_view sql, std::string_view database = "master") const;
    // The first value of the first row; throws std::runtime_error when there is no row.
    DbValue readValue(std::string_view sql, std::string_view database = "master") const;

    standin::Server& server() { return server_; }

private:
    StandinConfig config_;
    standin::Server server_;
};

}  // namespace famenu::testing
