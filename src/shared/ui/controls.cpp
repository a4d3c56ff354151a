#include "shared/ui/controls.h"

#include "shared/ui/stretched_picture.h"

#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace famenu {
namespace {

// Enter presses the button while it has the focus, as on Windows. Qt does so only in a
// dialog that lets the button become the default; the month and backup windows must have
// none, and plain windows never do.
class PushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool unmodified = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && unmodified) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

QLabel* addLabel(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    auto* label = new QLabel(text, &window);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeInTwips(*label, box);
    return label;
}

QPushButton* addButton(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    auto* button = new PushButton(text, &window);
    button->setObjectName(name);
    placeInTwips(*button, box);
    return button;
}

StretchedPicture* addPicture(QWidget& window, const QString& name, const QString& resource,
                             const TwipsRect& box)
{
    auto* picture = new StretchedPicture(resource, &window);
    picture->setObjectName(name);
    placeInTwips(*picture, box);
    picture->lower();
    return picture;
}

void setUpWindow(QWidget& window, Qt::WindowType kind, const QString& name, const QString& caption,
                 const QString& iconResource)
{
    window.setObjectName(name);
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowFlags(kind | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint);
    window.setWindowTitle(caption);
    window.setWindowIcon(QIcon(iconResource));
}

void withoutDefaultButton(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

void setTextColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

void setBackgroundColour(QWidget& window, const QColor& colour)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

}  // namespace famenu
