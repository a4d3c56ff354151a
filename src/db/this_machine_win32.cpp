#include "db/this_machine.h"

#include <windows.h>

namespace famenu {

std::string thisMachineName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameA(name, &length))
        return {};
    return std::string(name, length);
}

}  // namespace famenu
