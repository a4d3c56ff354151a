#pragma once
// Where the program may load code from, settled before Qt loads anything.

namespace famenu {

// DLLs only from the program's folder and the system's, Qt's plugins only from the
// program's own folder: an administrator runs this tool, often from a folder that other
// users can write to (an unzipped download under C:\), and nothing they plant beside it,
// in a parent folder or in the environment may be loaded. Call first thing in main,
// before the QApplication is made.
void hardenLoading();

}  // namespace famenu
