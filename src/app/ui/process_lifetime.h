#pragma once
// The program's real ending at once, for the navigator.
#include "app/program_lifetime.h"

namespace famenu {

// Ends the process on the spot: no further handler, no unload event, no teardown of
// the windows or the connection; the operating system releases them with the process.
class ProcessLifetime final : public ProgramLifetime {
public:
    [[noreturn]] void endAtOnce() override;
};

}  // namespace famenu
