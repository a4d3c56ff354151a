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
QPushButton* addButton(QWidget& window, const QString& name, const QString& text, const TwipsRect& box);
StretchedPicture* addPicture(QWidget& window, const QString& name, const QString& resource,
                             const TwipsRect& box);

// A window with a close box and neither minimise nor maximise button, named after its
// control name and unloaded on every way out.
void setUpWindow(QWidget& window, Qt::WindowType kind, const QString& name, const QString& caption,
                 const QString& iconResource);

// A dialog drawn without a default button. Qt would make its first push button the
// default when it is shown, and Enter would then press it for the user.
void withoutDefaultButton(QDialog& dialog);

void setTextColour(QWidget& widget, const QColor& colour);
void setBackgroundColour(QWidget& window, const QColor& colour);

// The classic system colours the layouts name: 5 (window) and 9 (caption text) are
// both white on the standard schemes.
inline const QColor kSystemWindowColour = Qt::white;
inline const QColor kCaptionTextColour = Qt::white;

}  // namespace famenu
