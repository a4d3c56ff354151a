// A picture is drawn from its 1x rendering while that has a pixel for each of the box's,
// and from the 2x one past that.
#include "shared/ui/stretched_picture.h"

#include "shared/ui/qt_compat.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

QImage drawnFrom(const QString& resource, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(image.rect(), QPixmap(resource));
    return image;
}

struct PictureBox {
    const char* name;
    QSize size;
    QString expectedSource;
};

class StretchedPictureSource : public ::testing::TestWithParam<PictureBox> {};

TEST_P(StretchedPictureSource, IsTheFinestRenderingTheBoxNeeds)
{
    // background.png is 800 x 520, background@2x.png 1600 x 1040.
    StretchedPicture picture(u":/pictures/background.png"_s, nullptr);
    picture.resize(GetParam().size);
    const QImage drawn = picture.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(drawn, drawnFrom(GetParam().expectedSource, GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StretchedPictureSource,
    ::testing::Values(PictureBox{"SmallerThan1x", {540, 347}, u":/pictures/background.png"_s},
                      PictureBox{"Exactly1x", {800, 520}, u":/pictures/background.png"_s},
                      PictureBox{"WiderThan1x", {810, 520}, u":/pictures/background@2x.png"_s},
                      PictureBox{"TallerThan1x", {800, 530}, u":/pictures/background@2x.png"_s}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
