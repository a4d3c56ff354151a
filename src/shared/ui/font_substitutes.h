#pragma once
// Where the layouts' Chinese face names (宋体, 黑体) come from on this platform.

namespace famenu {

// Makes 宋体/SimSun/新宋体/NSimSun and 黑体/SimHei resolve to an installed Song and Hei
// face. Call before any widget is built.
void installChineseFontSubstitutes();

}  // namespace famenu
