// sqlserver-standin: the stand-in server from the command line.
#include "server/command_line.h"
#include "server/server.h"

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// The process exit codes that usage() lists for its callers.
constexpr int kExitBadCommandLine = 1;
constexpr int kExitScriptFailed = 2;
constexpr int kExitCannotStart = 3;

// Blocks SIGINT and SIGTERM in every thread, so that main alone waits for them.
sigset_t blockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

}  // namespace

int main(int argc, char** argv)
{
    standin::CommandLine line;
    try {
        // argv[0], the program name, is left out of the list.
        line = standin::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.help) {
            std::cout << standin::usage();
            return 0;
        }
    } catch (const standin::CommandLineError& e) {
        std::cerr << "sqlserver-standin: " << e.what() << "\n" << standin::usage();
        return kExitBadCommandLine;
    }

    // Done before the Server exists, so that the threads it starts inherit the blocked mask and a
    // stop signal waits for sigwait instead of killing a worker thread.
    const sigset_t stopSignals = blockStopSignals();
    std::unique_ptr<standin::Server> server;
    try {
        server = std::make_unique<standin::Server>(line.options);
        for (const auto& [regex, error] : line.failures)
            server->failWhen(regex, error);
        for (const auto& regex : line.drops)
            server->dropWhen(regex);
        for (const auto& [regex, delay] : line.delays)
            server->delayWhen(regex, delay);
        const std::uint16_t port = server->start();
        // Reports the port actually bound, which differs from the one asked for when port 0 was
        // given; std::endl flushes, so a process reading stdout sees the line at once.
        std::cout << "listening on " << line.options.host << ":" << port << std::endl;
    } catch (const standin::ScriptError& e) {
        std::cerr << "sqlserver-standin: " << e.what() << "\n";
        return kExitScriptFailed;
    } catch (const std::exception& e) {
        std::cerr << "sqlserver-standin: " << e.what() << "\n";
        return kExitCannotStart;
    }

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
    sigwait(&stopSignals, &received);
    server->stop();
    return 0;
}
