#pragma once
// The classic system colours that the layouts name, taken from the system that has them:
// Windows answers from its current scheme; elsewhere they are the classic scheme's white.
#include <QColor>

namespace famenu {

// System colour 5: the background of windows.
QColor systemWindowColour();
// System colour 9: the text of captions, the classic schemes' white on every system
// (later Windows themes make it black, which these windows' black labels cannot stand on).
QColor captionTextColour();

}  // namespace famenu
