#pragma once
// What every window relies on, set once right after the QApplication is made.
class QApplication;

namespace famenu {

// The Chinese font faces and default font, Qt's Chinese texts for standard buttons
// (确定/是/否), and the one style the layouts were drawn for.
void setUpApplication(QApplication& application);

}  // namespace famenu
