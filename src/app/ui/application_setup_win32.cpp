#include "app/ui/application_setup.h"

#include "shared/ui/qt_compat.h"

#include <windows.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

void restrictDllSearch()
{
    // SetDefaultDllDirectories came to Windows 7 with an update (KB2533623), so it is looked
    // up, not imported: a program importing it would not start on a Windows 7 without that
    // update. Without it, the current folder at least leaves the search order.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel32 != nullptr ? GetProcAddress(kernel32, "SetDefaultDllDirectories") : nullptr;
    if (found != nullptr) {
        // Through void*: GCC warns of a cast between unrelated function types otherwise.
        auto setDefaultDllDirectories =
            reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(found));
        if (setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) != 0)
            return;
    }
    SetDllDirectoryW(L"");
}

QString programFolder()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4)
        return {};
    return QFileInfo(QString::fromWCharArray(path, static_cast<int>(length))).absolutePath();
}

void pinQtPlugins()
{
    // Qt would also look in the environment's folders and in a "plugins" folder beside the
    // parent of its DLLs' folder (its install layout): neither is ours.
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    const QString folder = programFolder();
    QCoreApplication::setLibraryPaths(folder.isEmpty() ? QStringList() : QStringList{folder});
}

}  // namespace

void hardenLoading()
{
    restrictDllSearch();
    pinQtPlugins();
}

}  // namespace famenu
