#pragma once
// The first window: greets the user, names this build's edition and tool number, and is
// the gate to the login window.
#include <QWidget>

class QLabel;

namespace famenu {

class WelcomeWindow final : public QWidget {
    Q_OBJECT
public:
    WelcomeWindow();

private:
    void buildControls();
    void load();
    void goToLogin();

    QLabel* labTitle_ = nullptr;
    QLabel* labVersion_ = nullptr;
    QLabel* labToolNum_ = nullptr;
};

}  // namespace famenu
