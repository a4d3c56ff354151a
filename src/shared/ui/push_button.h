#pragma once
// The program's push button: Enter presses it while it has the focus, as on Windows, in
// every window, whether or not the window has a default button.
#include <QPushButton>

namespace famenu {

class PushButton final : public QPushButton {
public:
    PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace famenu
