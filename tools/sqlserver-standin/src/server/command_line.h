#pragma once
// The sqlserver-standin command line.
#include "engine/engine.h"
#include "server/server.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace standin {

class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    ServerOptions options;
    std::vector<std::pair<std::string, ServerMessage>> failures;            // --fail
    std::vector<std::string> drops;                                         // --drop
    std::vector<std::pair<std::string, std::chrono::milliseconds>> delays;  // --delay
    bool help = false;
};

// CommandLineError for an unknown option, a malformed value or a regex that does not compile.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usage();

}  // namespace standin
