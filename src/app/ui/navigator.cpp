#include "app/ui/navigator.h"

#include "app/program_lifetime.h"
#include "db/ui/login_window.h"
#include "period/ui/main_window.h"
#include "repair/ui/repair_with_windows.h"
#include "welcome/ui/welcome_window.h"

#include <memory>

namespace famenu {

Navigator::Navigator(ProgramLifetime& lifetime, MachineRegistry& registry, const RegionalDates& dates)
    : lifetime_(lifetime), registry_(registry), dates_(dates)
{
}

void Navigator::showWelcomeWindow()
{
    auto* welcome = new WelcomeWindow(registry_);
    connect(welcome, &WelcomeWindow::editionConfirmed, this, [this, welcome] {
        showLoginWindow();
        welcome->close();
    });
    connect(welcome, &WelcomeWindow::exitRequested, this, [this] { lifetime_.endAtOnce(); });
    welcome->show();
}

LoginWindow& Navigator::showLoginWindow()
{
    auto* login = new LoginWindow;
    connect(login, &LoginWindow::loggedIn, this, [this, login] { showMainWindowAfter(*login); });
    login->show();
    return *login;
}

void Navigator::showMainWindowAfter(LoginWindow& login)
{
    auto window = std::make_unique<MainWindow>(
        dates_, [this](QWidget& owner, const PeriodState& shown, bool& needsRepair) {
            repairWithWindows(owner, shown, needsRepair, dates_);
        });
    switch (window->load()) {
        case MainWindow::Load::Failed:  // told the user; the login window stays
            return;
        case MainWindow::Load::ValueMissing:
            lifetime_.endAtOnce();
            return;
        case MainWindow::Load::Done:
            break;
    }
    MainWindow* main = window.release();
    connect(main, &MainWindow::logInAgainRequested, this, [this, main] {
        showLoginWindow();
        main->close();
    });
    connect(main, &MainWindow::exitRequested, this, [this] { lifetime_.endAtOnce(); });
    main->show();
    login.close();
}

}  // namespace famenu
