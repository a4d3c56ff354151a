#pragma once
// The windows' seams for a benchmark: messages are counted and answered (a message
// box in a timed step means the step went wrong), the program is never ended, and a
// navigator leads from one window to the next as in the program, with its context.
#include "app/program_lifetime.h"
#include "app/ui/navigator.h"
#include "period/regional_dates.h"
#include "registry/machine_registry.h"
#include "support/scripted_messages.h"

namespace famenu::bench {

class NoEnding final : public ProgramLifetime {
public:
    void endAtOnce() override { ++endings; }
    int endings = 0;
};

class BenchServices {
public:
    BenchServices() = default;
    BenchServices(const BenchServices&) = delete;
    BenchServices& operator=(const BenchServices&) = delete;

    testing::ScriptedMessages messages;
    NoEnding lifetime;
    Navigator navigator{lifetime, machineRegistry(), userRegionalDates(), messages};
    ProgramContext& context = navigator.context();
};

}  // namespace famenu::bench
