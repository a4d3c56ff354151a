#include "shared/ui/system_colours.h"

namespace famenu {

QColor systemWindowColour()
{
    return Qt::white;
}

QColor captionTextColour()
{
    return Qt::white;
}

}  // namespace famenu
