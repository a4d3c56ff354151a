#pragma once
// Which window comes next. The windows only say what happened; the navigator shows the
// next window first and then unloads the one that asked, or ends the program.
#include "app/program_context.h"

#include <QObject>
#include <string>

class QWidget;

namespace famenu {

class LoginWindow;
class MachineRegistry;
class MainWindow;
class ProgramLifetime;
class RegionalDates;

class Navigator final : public QObject {
    Q_OBJECT
public:
    // The seams the windows are made with, and the program's ending. The windows show their
    // message boxes through messages.
    Navigator(ProgramLifetime& lifetime, MachineRegistry& registry, const RegionalDates& dates,
              Messages& messages);

    // The first window of every run.
    void showWelcomeWindow();
    // A fresh login window: after the welcome window, and again from the main window.
    LoginWindow& showLoginWindow();

    // What the windows share; a test seeds and reads it here.
    ProgramContext& context() { return context_; }

private:
    // A main window for the account set and year in the context's state, loaded and shown in place of
    // previous; false when it did not come up and previous stays.
    bool showMainWindowInsteadOf(QWidget& previous);
    void showSurvey(MainWindow& main);
    // The survey's choice opened as the login window's OK opens one.
    void openAccountYear(MainWindow& current, const std::string& accountId, const std::string& fiscalYear);

    ProgramLifetime& lifetime_;
    MachineRegistry& registry_;
    const RegionalDates& dates_;
    ProgramContext context_;
};

}  // namespace famenu
