// The yardstick for the program's cold start: the least a Qt Widgets program does, one
// window with a Chinese label, built against the same Qt and started the same way (under
// Wine, from the same folder). The program's own start is measured as a ratio to this one.
//   famenu_bare_qt_window                  the label in Qt's default font
//   famenu_bare_qt_window --welcome-fonts  the welcome window's title in its face, under the
//                                          program's default face: the Chinese faces the
//                                          welcome window loads are loaded here too
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    const bool welcomeFonts = argc > 1 && std::strcmp(argv[1], "--welcome-fonts") == 0;
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    if (welcomeFonts) {
        famenu::installChineseFontSubstitutes();
        QApplication::setFont(famenu::songFont(9));
        auto* title = new QLabel(u"欢迎使用ZorvikERP-W7固定资产菜单修复工具"_s);
        title->setFont(famenu::heiFont(14.25, true));
        layout->addWidget(title);
        layout->addWidget(new QLabel(u"尊敬的用户："_s));
    } else {
        layout->addWidget(new QLabel(u"固定资产菜单修复工具"_s));
    }
    // Titled as the welcome window: the timing ends when a window of that title is mapped.
    window.setWindowTitle(u"ZorvikERP－固定资产菜单修复工具"_s);
    window.resize(580, 402);
    window.show();
    return QApplication::exec();
}
