#include "standin_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace famenu::testing {
namespace {

standin::ServerOptions serverOptions(const StandinConfig& config)
{
    standin::ServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the server choose a free port, which is then read back through port().
    options.port = 0;
    options.saPassword = config.saPassword;
    options.encryption = config.encryption;
    options.version = config.version;
    options.preLoginVersion = config.preLoginVersion;
    if (config.sampleData)
        options.scripts = sampleDataScripts();
    return options;
}

}  // namespace

std::vector<std::filesystem::path> sampleDataScripts()
{
    // The system database first: the account scripts follow it.
    const std::filesystem::path folder = FAMENU_SAMPLE_DATA_DIR;
    const std::filesystem::path first = folder / "qmsystem.sql";
    std::vector<std::filesystem::path> rest;
    // Subfolders and files that are not .sql are skipped. The remaining scripts sort by full path,
    // so within one folder they run in name order.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".sql" && entry.path() != first)
            rest.push_back(entry.path());
    std::sort(rest.begin(), rest.end());
    std::vector<std::filesystem::path> scripts{first};
    scripts.insert(scripts.end(), rest.begin(), rest.end());
    return scripts;
}

StandinFixture::StandinFixture(StandinConfig config)
    : config_(std::move(config)), server_(serverOptions(config_))
{
    server_.start();
}

StandinFixture::~StandinFixture()
{
    server_.stop();
}

std::uint16_t StandinFixture::port() const
{
    return server_.port();
}

std::string StandinFixture::serverText() const
{
    return "127.0.0.1," + std::to_string(port());
}

ConnectionSettings StandinFixture::settings(std::string database) const
{
    return ConnectionSettings{serverText(), "sa", config_.saPassword, std::move(database)};
}

std::vector<std::string> StandinFixture::batches() const
{
    return server_.batches();
}

void StandinFixture::clearLog()
{
    server_.clearLog();
}

void StandinFixture::failWhen(const std::string& regex, standin::ServerMessage error)
{
    server_.failWhen(regex, std::move(error));
}

void StandinFixture::dropWhen(const std::string& regex)
{
    server_.dropWhen(regex);
}

void StandinFixture::delayWhen(const std::string& regex, std::chrono::milliseconds delay)
{
    server_.delayWhen(regex, delay);
}

void StandinFixture::clearFaults()
{
    server_.clearFaults();
}

void StandinFixture::runScript(std::string_view script)
{
    // A script error does not throw. It marks the test failed and the test carries on, so later
    // checks still report.
    if (const auto error = server_.engine().runScript(script))
        ADD_FAILURE() << "set-up script failed: " << error->number << " " << error->text;
}

ResultSet StandinFixture::queryOnSecondConnection(std::string_view sql, std::string_view database) const
{
    // A new connection for each call, separate from the session under test, so it sees only what
    // that session has committed.
    DbConnection connection;
    connection.open(settings(std::string(database)));
    return connection.query(sql);
}

DbValue StandinFixture::readValue(std::string_view sql, std::string_view database) const
{
    const ResultSet result = queryOnSecondConnection(sql, database);
    // An empty result throws and names the SQL. A first value that is NULL is returned as it is.
    if (result.rowCount() == 0 || result.columnCount() == 0)
        throw std::runtime_error("no value for: " + std::string(sql));
    return result.value(0, std::size_t{0});
}

}  // namespace famenu::testing
