#pragma once
// A stand-in server on a free port for one test, with the scripted engine or the real one.
#include "server/server.h"
#include "server_odbc_client.h"
#include "server_scripted_engine.h"

#include <memory>
#include <string>

namespace standin::test {

inline constexpr const char* saPassword = "Pa;ss{w0rd";

inline ServerOptions localOptions()
{
    ServerOptions options;
    options.saPassword = saPassword;
    return options;
}

// Braces in the password must be doubled only for '}', which this password avoids.
inline std::string connectionTo(const Server& server, std::string_view database = "master")
{
    return connectionString(server.port(), saPassword, database);
}

}  // namespace standin::test
