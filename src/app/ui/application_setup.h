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

// What every window relies on, set once right after the QApplication is made: the Chinese
// font faces and default font, Qt's Chinese texts for standard buttons (确定/是/否), and
// the one style the layouts were drawn for.
void setUpApplication(QApplication& application);

}  // namespace famenu
