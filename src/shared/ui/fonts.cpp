#include "shared/ui/fonts.h"

#include "shared/ui/qt_compat.h"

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

}  // namespace famenu
