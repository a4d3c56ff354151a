#pragma once
// The two faces the windows are drawn in, by the names the layouts give them.
#include <QFont>

namespace famenu {

QFont songFont(qreal points, bool bold = false);  // 宋体
QFont heiFont(qreal points, bool bold = false);   // 黑体

// Maps 宋体/SimSun/新宋体/NSimSun and 黑体/SimHei onto installed Song and Hei faces; by
// default fontconfig gives these names a Latin face. Call before any widget is built.
void installChineseFontSubstitutes();

}  // namespace famenu
