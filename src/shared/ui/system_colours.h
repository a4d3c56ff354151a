#pragma once
// The classic system colours that the layouts name, taken from the system that has them:
// Windows answers from its current scheme; elsewhere they are the classic scheme's white.
#include <QColor>

namespace famenu {

// System colour 5: the background of windows.
QColor systemWindowColour();
// System colour 9: the text of captions. White on the classic schemes; later Windows
// themes have their own.
QColor captionTextColour();

}  // namespace famenu
