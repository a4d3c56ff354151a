#pragma once
// The two faces the windows are drawn in, by the names the layouts give them.
#include <QFont>

namespace famenu {

QFont songFont(qreal points, bool bold = false);  // 宋体
QFont heiFont(qreal points, bool bold = false);   // 黑体

}  // namespace famenu
