#include "app/ui/process_lifetime.h"

#include <cstdio>
#include <cstdlib>

namespace famenu {

void ProcessLifetime::endAtOnce()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace famenu
