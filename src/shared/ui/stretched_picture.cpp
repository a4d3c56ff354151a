#include "shared/ui/stretched_picture.h"

#include "shared/ui/qt_compat.h"

#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

QString doubledResource(const QString& resource)
{
    QString doubled = resource;
    return doubled.insert(doubled.lastIndexOf(u'.'), u"@2x"_s);
}

// Read as the PNG each rendering is: guessing the format would first ask each of Qt's image
// format plugins, loading every one of them.
QImage decoded(const QString& resource)
{
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

StretchedPicture::StretchedPicture(const QString& resource, QWidget* parent)
    : QWidget(parent),
      // On a thread where one can be had, else when first wanted.
      decoding_(std::async(std::launch::async | std::launch::deferred, decoded, resource)),
      doubledResource_(doubledResource(resource))
{
    // A picture never takes a click: the controls drawn over it do.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

const QPixmap& StretchedPicture::normal()
{
    if (decoding_.valid())
        normal_ = QPixmap::fromImage(decoding_.get());
    return normal_;
}

void StretchedPicture::showEvent(QShowEvent*)
{
    normal();  // a child is shown before its window is mapped
}

void StretchedPicture::paintEvent(QPaintEvent*)
{
    const QPixmap& normal = this->normal();
    const qreal devicePixels = devicePixelRatioF();
    const bool fineEnough =
        width() * devicePixels <= normal.width() && height() * devicePixels <= normal.height();
    if (!fineEnough && !doubled_)
        doubled_ = QPixmap::fromImage(decoded(doubledResource_));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), fineEnough || doubled_->isNull() ? normal : *doubled_);
}

}  // namespace famenu
