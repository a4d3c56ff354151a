#include "shared/ui/fonts.h"

#include "shared/ui/qt_compat.h"

#include <QFont>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace famenu {

// fontconfig gives the Windows face names a Latin face by default; map them onto the
// CJK faces Debian installs.
void installChineseFontSubstitutes()
{
    const QStringList song{u"AR PL UMing CN"_s, u"Noto Serif CJK SC"_s};
    const QStringList hei{u"WenQuanYi Zen Hei"_s, u"Noto Sans CJK SC"_s};
    for (const QString& name : {u"宋体"_s, u"SimSun"_s, u"新宋体"_s, u"NSimSun"_s})
        QFont::insertSubstitutions(name, song);
    for (const QString& name : {u"黑体"_s, u"SimHei"_s})
        QFont::insertSubstitutions(name, hei);
}

}  // namespace famenu
