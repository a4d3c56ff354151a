#include "shared/ui/twips.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace famenu {
namespace {

constexpr double kTwipsPerInch = 1440.0;

QSize clientSize(const QWidget& window, int width, int height)
{
    return {twipsToPixelsX(window, width), twipsToPixelsY(window, height)};
}

}  // namespace

int twipsToPixelsX(const QWidget& widget, int twips)
{
    return qRound(twips * widget.logicalDpiX() / kTwipsPerInch);
}

int twipsToPixelsY(const QWidget& widget, int twips)
{
    return qRound(twips * widget.logicalDpiY() / kTwipsPerInch);
}

QRect toPixels(const QWidget& widget, const TwipsRect& rect)
{
    return {twipsToPixelsX(widget, rect.left), twipsToPixelsY(widget, rect.top),
            twipsToPixelsX(widget, rect.width), twipsToPixelsY(widget, rect.height)};
}

void placeInTwips(QWidget& widget, const TwipsRect& rect)
{
    widget.setGeometry(toPixels(widget, rect));
}

void fixClientSizeInTwips(QWidget& window, int width, int height)
{
    window.setFixedSize(clientSize(window, width, height));
}

void resizeClientInTwips(QWidget& window, int width, int height)
{
    window.resize(clientSize(window, width, height));
}

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QRect frame(QPoint(0, 0), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace famenu
