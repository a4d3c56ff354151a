#pragma once
// Which window comes next. The windows only say what happened; the navigator shows the
// next window first and then unloads the one that asked, or ends the program.
#include <QObject>

namespace famenu {

class LoginWindow;
class MachineRegistry;
class ProgramLifetime;
class RegionalDates;

class Navigator final : public QObject {
    Q_OBJECT
public:
    // The seams the windows are made with, and the program's ending.
    Navigator(ProgramLifetime& lifetime, MachineRegistry& registry, const RegionalDates& dates);

    // The first window of every run.
    void showWelcomeWindow();
    // A fresh login window: after the welcome window, and again from the main window.
    LoginWindow& showLoginWindow();

private:
    void showMainWindowAfter(LoginWindow& login);

    ProgramLifetime& lifetime_;
    MachineRegistry& registry_;
    const RegionalDates& dates_;
};

}  // namespace famenu
