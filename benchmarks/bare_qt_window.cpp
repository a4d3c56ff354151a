// The yardstick for the Windows build's cold start: the least a Qt Widgets program does,
// one window with a Chinese label, built against the same Qt and started from the same
// folder the same way. The program's own start is measured as a ratio to this one.
#include "shared/ui/qt_compat.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel window(u"固定资产菜单修复工具"_s);
    // Titled as the welcome window: the timing ends when a window of that title is mapped.
    window.setWindowTitle(u"ZorvikERP－固定资产菜单修复工具"_s);
    window.resize(580, 402);
    window.show();
    return QApplication::exec();
}
