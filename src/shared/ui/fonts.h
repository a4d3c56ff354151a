#pragma once
// The two faces the windows are drawn in, by the names the layouts give them, and where
// those names come from on this platform.
#include <QFont>

namespace famenu {

QFont songFont(qreal points, bool bold = false);  // 宋体
QFont heiFont(qreal points, bool bold = false);   // 黑体

// Makes 宋体/SimSun/新宋体/NSimSun and 黑体/SimHei resolve to an installed Song and Hei
// face. Call before any widget is built; one file per platform defines it.
void installChineseFontSubstitutes();

}  // namespace famenu
