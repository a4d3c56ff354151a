#pragma once
// The message boxes every window shows through. The program runs with the real ones; a test
// installs its own before it builds a window and resets afterwards.
#include "shared/messages.h"

namespace famenu {

// The seam in force: the installed one, else real message boxes.
Messages& windowMessages();

void installWindowMessages(Messages& messages);
// Back to real message boxes.
void resetWindowMessages();

}  // namespace famenu
