#pragma once
// A picture stretched to its box, drawn from one of the program's pictures: the 2x
// rendering wherever a pixel of the box is more than one pixel of the 1x one.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <future>
#include <optional>

namespace famenu {

class StretchedPicture final : public QWidget {
    Q_OBJECT
public:
    // resource: ":/pictures/name.png"; its ":/pictures/name@2x.png" is taken beside it.
    StretchedPicture(const QString& resource, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& normal();

    // The 1x rendering is decoded on a thread of its own while the window builds the rest
    // (its text laid out in fonts still to be loaded), and taken over when the picture is
    // shown, before its window is mapped: the decoding is no longer part of the wait.
    std::future<QImage> decoding_;
    QPixmap normal_;
    QString doubledResource_;
    // Read at the first paint that needs it: decoded, the 2x rendering of a window's
    // background takes four times the memory of the 1x one, and most screens never show it.
    std::optional<QPixmap> doubled_;
};

}  // namespace famenu
