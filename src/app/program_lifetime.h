#pragma once
// How the program ends "at once": no further handler runs and no window gets an
// unload event. The program's start hands the navigator the real ending
// (in main.cpp); tests hand it one that records. (The other ending, after
// the last window has been unloaded, is the toolkit's own.)

namespace famenu {

class ProgramLifetime {
public:
    virtual ~ProgramLifetime() = default;
    // Callers return straight after this call, so that a recording test double
    // observes the same control flow as the real, non-returning ending.
    virtual void endAtOnce() = 0;
};

}  // namespace famenu
