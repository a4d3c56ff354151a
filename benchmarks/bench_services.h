#pragma once
// The windows' seams for a benchmark: messages are counted and answered (a message
// box in a timed step means the step went wrong), and the program is never ended.
#include "app/program_lifetime.h"
#include "shared/ui/window_services.h"
#include "support/scripted_messages.h"

namespace famenu::bench {

class NoEnding final : public ProgramLifetime {
public:
    void endAtOnce() override { ++endings; }
    int endings = 0;
};

class BenchServices {
public:
    BenchServices() { installWindowServices({messages, lifetime, machineRegistry(), userRegionalDates()}); }
    ~BenchServices() { resetWindowServices(); }
    BenchServices(const BenchServices&) = delete;
    BenchServices& operator=(const BenchServices&) = delete;

    testing::ScriptedMessages messages;
    NoEnding lifetime;
};

}  // namespace famenu::bench
