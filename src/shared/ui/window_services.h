#pragma once
// The one place where the windows get their outside seams. The program runs with the
// platform's; a test installs its own before it builds a window and resets afterwards.
#include "welcome/machine_registry.h"
#include "shared/messages.h"
#include "app/program_lifetime.h"
#include "period/regional_dates.h"

namespace famenu {

struct WindowServices {
    Messages& messages;
    ProgramLifetime& lifetime;
    MachineRegistry& registry;
    const RegionalDates& dates;
};

// The seams in force: the installed ones, else the platform's.
const WindowServices& windowServices();

void installWindowServices(const WindowServices& services);
// Back to the platform's seams.
void resetWindowServices();

}  // namespace famenu
