#pragma once
// What the program settles at its start, before its first window.
class QApplication;

namespace famenu {

// DLLs only from the program's folder and the system's, Qt's plugins only from the
// program's own folder: an administrator runs this tool, often from a folder that other
// users can write to (an unzipped download under C:\), and nothing they plant beside it,
// in a parent folder or in the environment may be loaded. Call first thing in main,
// before the QApplication is made; one file per platform defines it.
void hardenLoading();

// The one style the layouts were drawn for. Called before the QApplication is made, which
// then never makes the platform's own style only to have it replaced (on Windows, loading
// the style's plugin DLL).
void chooseStyle();

// What every window relies on, set once right after the QApplication is made: the Chinese
// font faces and default font, and Qt's Chinese texts for standard buttons (确定/是/否).
void setUpApplication(QApplication& application);

}  // namespace famenu
