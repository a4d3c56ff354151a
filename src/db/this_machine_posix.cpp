#include "db/this_machine.h"

#include <array>
#include <unistd.h>

namespace famenu {

std::string thisMachineName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return name.data();
}

}  // namespace famenu
