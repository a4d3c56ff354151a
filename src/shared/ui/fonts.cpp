#include "shared/ui/fonts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

QFont face(const QString& family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont songFont(qreal points, bool bold)
{
    return face(u"宋体"_s, points, bold);
}

QFont heiFont(qreal points, bool bold)
{
    return face(u"黑体"_s, points, bold);
}

void installChineseFontSubstitutes()
{
    const QStringList song{u"AR PL UMing CN"_s, u"Noto Serif CJK SC"_s};
    const QStringList hei{u"WenQuanYi Zen Hei"_s, u"Noto Sans CJK SC"_s};
    for (const QString& name : {u"宋体"_s, u"SimSun"_s, u"新宋体"_s, u"NSimSun"_s})
        QFont::insertSubstitutions(name, song);
    for (const QString& name : {u"黑体"_s, u"SimHei"_s}) QFont::insertSubstitutions(name, hei);
}

}  // namespace famenu
