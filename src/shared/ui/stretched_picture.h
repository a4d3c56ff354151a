#pragma once
// A picture stretched to its box, drawn from one of the program's SVG resources.
#include <QSvgRenderer>
#include <QWidget>

namespace famenu {

class StretchedPicture final : public QWidget {
    Q_OBJECT
public:
    StretchedPicture(const QString& resource, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
};

}  // namespace famenu
