#pragma once
// The classic system colours that the layouts name, taken from the system that has them:
// Windows answers from its current scheme; elsewhere they are the classic scheme's white.
#include <QColor>

namespace famenu {

// System colour 5: the background of windows.
QColor systemWindowColour();
// System colour 9: the text of captions, the classic schemes' white on every system. Not the
// Windows scheme's own: from Windows Vista on the caption text of the default themes is
// black, and the welcome and main windows, whose labels are black, would show black on black.
inline QColor captionTextColour()
{
    return Qt::white;
}

}  // namespace famenu
