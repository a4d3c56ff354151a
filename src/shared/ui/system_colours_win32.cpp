#include "shared/ui/system_colours.h"

#include <windows.h>

namespace famenu {
namespace {

QColor systemColour(int index)
{
    const COLORREF colour = GetSysColor(index);
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

QColor systemWindowColour()
{
    return systemColour(COLOR_WINDOW);
}

}  // namespace famenu
