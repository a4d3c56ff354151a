#include "app/ui/application_setup.h"

#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

// Windows without a font of their own are drawn in 宋体 9, the usual default of the
// Chinese desktop the layouts were drawn on.
constexpr qreal kDefaultFontPoints = 9;

void installChineseTranslations(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s, u":/translations"_s))
        QApplication::installTranslator(translator);
}

}  // namespace

void chooseStyle()
{
    QApplication::setStyle(u"Fusion"_s);
}

void setUpApplication(QApplication& application)
{
    installChineseFontSubstitutes();
    QApplication::setFont(songFont(kDefaultFontPoints));
    installChineseTranslations(application);
    QApplication::setQuitOnLastWindowClosed(true);
}

}  // namespace famenu
