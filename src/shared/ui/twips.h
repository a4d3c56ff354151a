#pragma once
// Sizes and places are given in twips (1440 to the inch). They are converted at the
// widget's logical DPI, the same DPI Qt uses for point sizes, so that geometry and
// fonts stay in proportion under any scaling policy.
class QWidget;
class QRect;
class QSize;

namespace famenu {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

int twipsToPixelsX(const QWidget& widget, int twips);
int twipsToPixelsY(const QWidget& widget, int twips);
QRect toPixels(const QWidget& widget, const TwipsRect& rect);

// Sets the widget's geometry (relative to its parent) from twips.
void placeInTwips(QWidget& widget, const TwipsRect& rect);

// A window's client area of this size that the user cannot change.
void fixClientSizeInTwips(QWidget& window, int width, int height);
// A window's client area of this size to start with; the user may resize it.
void resizeClientInTwips(QWidget& window, int width, int height);

// Places a top-level window in the middle of its screen's available area.
void centreOnScreen(QWidget& window);

}  // namespace famenu
