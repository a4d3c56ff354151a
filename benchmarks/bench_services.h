#pragma once
// The windows' seams for a benchmark: messages are counted and answered (a message
// box in a timed step means the step went wrong), the program is never ended, and a
// navigator leads from one window to the next as in the program.
#include "app/program_lifetime.h"
#include "app/ui/navigator.h"
#include "period/regional_dates.h"
#include "registry/machine_registry.h"
#include "shared/ui/window_messages.h"
#include "support/scripted_messages.h"

namespace famenu::bench {

class NoEnding final : public ProgramLifetime {
public:
    void endAtOnce() override { ++endings; }
    int endings = 0;
};

class BenchServices {
public:
    BenchServices() { installWindowMessages(messages); }
    ~BenchServices() { resetWindowMessages(); }
    BenchServices(const BenchServices&) = delete;
    BenchServices& operator=(const BenchServices&) = delete;

    testing::ScriptedMessages messages;
    NoEnding lifetime;
    Navigator navigator{lifetime, machineRegistry(), userRegionalDates()};
};

}  // namespace famenu::bench
