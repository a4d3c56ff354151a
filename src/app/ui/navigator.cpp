#include "app/ui/navigator.h"

#include "app/program_lifetime.h"
#include "login/login_connection.h"
#include "login/ui/login_window.h"
#include "period/ui/main_window.h"
#include "repair/repair_fa.h"
#include "repair/ui/modal_repair_windows.h"
#include "repair/undo_repair.h"
#include "shared/handler_guard.h"
#include "shared/ui/text_conversion.h"
#include "survey/ui/survey_window.h"
#include "welcome/ui/welcome_window.h"

#include <memory>
#include <optional>
#include <utility>

namespace famenu {

Navigator::Navigator(ProgramLifetime& lifetime, MachineRegistry& registry, const RegionalDates& dates,
                     Messages& messages)
    : lifetime_(lifetime), registry_(registry), dates_(dates), context_(messages)
{
}

void Navigator::showWelcomeWindow()
{
    auto* welcome = new WelcomeWindow(registry_, context_.profile, context_.messages);
    connect(welcome, &WelcomeWindow::editionConfirmed, this, [this, welcome] {
        showLoginWindow();
        welcome->close();
    });
    connect(welcome, &WelcomeWindow::exitRequested, this, [this] { lifetime_.endAtOnce(); });
    welcome->show();
}

LoginWindow& Navigator::showLoginWindow()
{
    auto* login = new LoginWindow(context_.connection, context_.state, context_.messages);
    connect(login, &LoginWindow::loggedIn, this, [this, login] { showMainWindowInsteadOf(*login); });
    login->show();
    return *login;
}

bool Navigator::showMainWindowInsteadOf(QWidget& previous)
{
    const RepairContext repair{context_.state, context_.connection, dates_, context_.messages,
                               &context_.repairRecords};
    const auto runRepair = [repair](QWidget& owner, const PeriodState& shown) {
        ModalRepairWindows windows(&owner, repair);
        runRepairFlow(shown, windows, repair);
    };
    // The window's account set and year are those of the state while it is shown.
    const MainWindow::UndoRepair undoRepair{
        [this] {
            return context_.repairRecords.find(context_.connection.server(), context_.state.accountId,
                                               context_.state.fiscalYear) != nullptr;
        },
        [this] {
            undoLastRepair(context_.connection, context_.messages, context_.repairRecords,
                           context_.state.accountId, context_.state.fiscalYear);
        }};
    auto window = std::make_unique<MainWindow>(context_.connection, context_.state, context_.messages, dates_,
                                               runRepair, undoRepair);
    switch (window->load()) {
        case MainWindow::Load::Failed:  // told the user; the previous window stays
            return false;
        case MainWindow::Load::ValueMissing:
            lifetime_.endAtOnce();
            return false;
        case MainWindow::Load::Done:
            break;
    }
    MainWindow* main = window.release();
    connect(main, &MainWindow::logInAgainRequested, this, [this, main] {
        showLoginWindow();
        main->close();
    });
    connect(main, &MainWindow::exitRequested, this, [this] { lifetime_.endAtOnce(); });
    connect(main, &MainWindow::surveyRequested, this, [this, main] { showSurvey(*main); });
    main->show();
    previous.close();
    return true;
}

void Navigator::showSurvey(MainWindow& main)
{
    std::optional<std::pair<std::string, std::string>> chosen;
    auto* survey = new SurveyWindow(&main, context_.connection, dates_, context_.messages);
    connect(survey, &SurveyWindow::accountYearChosen, survey,
            [&chosen](const QString& accountId, const QString& fiscalYear) {
                chosen.emplace(toUtf8(accountId), toUtf8(fiscalYear));
            });
    survey->exec();  // gone when it returns
    if (chosen)
        openAccountYear(main, chosen->first, chosen->second);
}

void Navigator::openAccountYear(MainWindow& current, const std::string& accountId,
                                const std::string& fiscalYear)
{
    AppState& state = context_.state;
    const AppState before = state;
    const bool switched = runHandler(context_.messages, [&] {
        state.accountId = accountId;
        state.fiscalYear = fiscalYear;
        useAccountDatabase(context_.connection, state);
    });
    if (switched && showMainWindowInsteadOf(current))
        return;
    // The window that stays goes on with its own account set and year.
    state = before;
    if (switched)
        runHandler(context_.messages,
                   [&] { context_.connection.setDefaultDatabase(before.accountDatabase); });
}

}  // namespace famenu
