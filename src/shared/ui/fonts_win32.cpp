#include "shared/ui/fonts.h"

namespace famenu {

// A Chinese Windows has SimSun and SimHei under the names the layouts use; the program
// maps nothing (a test machine without them maps them in its own font settings).
void installChineseFontSubstitutes() {}

}  // namespace famenu
