#include "shared/ui/system_colours.h"

namespace famenu {

QColor systemWindowColour()
{
    return Qt::white;
}

}  // namespace famenu
