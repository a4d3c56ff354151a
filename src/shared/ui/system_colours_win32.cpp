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

QColor captionTextColour()
{
    // Not the scheme's own: from Windows Vista on the caption text of the default themes is
    // black, and the welcome and main windows, whose labels are black, would show black on
    // black. The classic white is what these layouts were drawn for.
    return Qt::white;
}

}  // namespace famenu
