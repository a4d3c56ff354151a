#include "shared/ui/stretched_picture.h"

#include <QPainter>

namespace famenu {

StretchedPicture::StretchedPicture(const QString& resource, QWidget* parent)
    : QWidget(parent), renderer_(resource)
{
    renderer_.setAspectRatioMode(Qt::IgnoreAspectRatio);
    // A picture never takes a click: the controls drawn over it do.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StretchedPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    renderer_.render(&painter, rect());
}

}  // namespace famenu
