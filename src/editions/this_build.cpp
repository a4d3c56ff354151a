#include "editions/this_build.h"

// Compiled once per executable with that edition's row of the edition table.
#if !defined(FAMENU_DELIVERABLE) || !defined(FAMENU_EDITION_NAME) || !defined(FAMENU_TOOL_NUMBER)
#error "this_build.cpp is compiled only through famenu_add_edition()"
#endif

namespace famenu {

BuildEdition thisBuild()
{
    return {FAMENU_DELIVERABLE, FAMENU_EDITION_NAME, FAMENU_TOOL_NUMBER};
}

}  // namespace famenu
