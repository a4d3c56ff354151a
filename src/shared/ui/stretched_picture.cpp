#include "shared/ui/stretched_picture.h"

#include "shared/ui/qt_compat.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

QString doubledResource(const QString& resource)
{
    QString doubled = resource;
    return doubled.insert(doubled.lastIndexOf(u'.'), u"@2x"_s);
}

}  // namespace

StretchedPicture::StretchedPicture(const QString& resource, QWidget* parent)
    : QWidget(parent), normal_(resource), doubledResource_(doubledResource(resource))
{
    // A picture never takes a click: the controls drawn over it do.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StretchedPicture::paintEvent(QPaintEvent*)
{
    const qreal devicePixels = devicePixelRatioF();
    const bool fineEnough =
        width() * devicePixels <= normal_.width() && height() * devicePixels <= normal_.height();
    if (!fineEnough && !doubled_)
        doubled_ = QPixmap(doubledResource_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), fineEnough || doubled_->isNull() ? normal_ : *doubled_);
}

}  // namespace famenu
