#include "shared/ui/push_button.h"

#include <QKeyEvent>

namespace famenu {

void PushButton::keyPressEvent(QKeyEvent* event)
{
    // Qt presses a focused button on Enter only in a dialog that lets it become the
    // default; the month and backup windows must have none, and plain windows never do.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool unmodified = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && unmodified) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace famenu
