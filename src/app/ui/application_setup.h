#pragma once
// What every window relies on, set once around the making of the QApplication.
class QApplication;

namespace famenu {

// The one style the layouts were drawn for. Called before the QApplication is made, which
// then never makes the platform's own style only to have it replaced (on Windows, loading
// the style's plugin DLL).
void chooseStyle();

// The Chinese font faces and default font, and Qt's Chinese texts for standard buttons
// (确定/是/否).
void setUpApplication(QApplication& application);

}  // namespace famenu
