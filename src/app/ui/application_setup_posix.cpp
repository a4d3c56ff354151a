#include "app/ui/application_setup.h"

namespace famenu {

// On Linux the program, Qt and its plugins come from the system's packages, in folders only
// root can write to; the Windows build is the one that runs from an unzipped folder.
void hardenLoading() {}

}  // namespace famenu
