#pragma once
// Building the controls of a window: each with its control name as object name, placed
// in twips. Fonts, alignment and the rest stay with the window that knows them.
#include "shared/ui/twips.h"

#include <QColor>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace famenu {

class StretchedPicture;

// A label on a transparent background (the window shows through).
QLabel* addLabel(QWidget& window, const QString& name, const QString& text, const TwipsRect& box);
// A button that Enter presses while it has the focus, in every window.
QPushButton* addButton(QWidget& window, const QString& name, const QString& text, const TwipsRect& box);
StretchedPicture* addPicture(QWidget& window, const QString& name, const QString& resource,
                             const TwipsRect& box);

// A window with a close box and neither minimise nor maximise button, named after its
// control name and unloaded on every way out.
void setUpWindow(QWidget& window, Qt::WindowType kind, const QString& name, const QString& caption,
                 const QString& iconResource);

// A dialog drawn without a default button. Qt would make its first push button the
// default when it is shown, and Enter would then press it for the user wherever the focus
// is; Enter still presses the button that has the focus.
void withoutDefaultButton(QDialog& dialog);

void setTextColour(QWidget& widget, const QColor& colour);
void setBackgroundColour(QWidget& window, const QColor& colour);

}  // namespace famenu
