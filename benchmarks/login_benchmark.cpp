// The login window against the in-process stand-in over loopback: the log-in itself
// under each encryption a server may offer, filling its lists from a large system
// database, and OK until the main window is on the screen.
#include "bench_services.h"
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "login/ui/login_window.h"
#include "many_account_sets.h"
#include "period/ui/main_window.h"
#include "shared/ui/qt_compat.h"
#include "support/standin_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace famenu::bench {
namespace {

using standin::EncryptionSetting;
using testing::StandinConfig;
using testing::StandinFixture;

QComboBox& list(QWidget& login, const QString& name)
{
    return *login.findChild<QComboBox*>(name);
}

MainWindow* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget); window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

void runDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// OpenDbConnection as the login window calls it, over and over against one stand-in: a new
// connection and the log-in as SA on master, TLS included where the server offers it.
void logInRepeatedly(benchmark::State& state, const StandinConfig& server)
{
    StandinFixture standin(server);
    BenchServices services;
    for (auto _ : state) {
        if (!OpenDbConnection(services.context.connection, standin.serverText(), "SA", standin.saPassword(),
                              services.messages)) {
            state.SkipWithError("the log-in failed");
            break;
        }
    }
    CloseDbConnection(services.context.connection);
}

void LogInAsSa(benchmark::State& state, EncryptionSetting server)
{
    logInRepeatedly(state, StandinConfig{.sampleData = false, .encryption = server});
}
BENCHMARK_CAPTURE(LogInAsSa, ServerWithoutTls, EncryptionSetting::Off)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSa, ServerOfferingTls, EncryptionSetting::Login)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSa, ServerRequiringTls, EncryptionSetting::Required)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same log-in against the stand-in playing each release: TDS 7.1 without TLS (2000,
// on this machine: no question), TLS 1.0 (2005, 2008), TLS 1.2 (2012, 2019).
void LogInAsSaToRelease(benchmark::State& state, const char* release)
{
    logInRepeatedly(state,
                    StandinConfig{.sampleData = false, .version = *standin::parseServerVersion(release)});
}
BENCHMARK_CAPTURE(LogInAsSaToRelease, 2000, "2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSaToRelease, 2005, "2005")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSaToRelease, 2008, "2008")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSaToRelease, 2012, "2012")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LogInAsSaToRelease, 2019, "2019")->Unit(benchmark::kMillisecond)->UseRealTime();

// Both lists filled: the account list with every set, the year list with the first set's years.
void LoginListsWith999AccountSets(benchmark::State& state)
{
    StandinFixture standin;
    standin.runScript(manyAccountSetsScript());
    BenchServices services;
    auto login =
        std::make_unique<LoginWindow>(services.context.connection, services.context.state, services.messages);
    if (!OpenDbConnection(services.context.connection, standin.serverText(), "SA", standin.saPassword(),
                          services.messages)) {
        state.SkipWithError("cannot connect to the stand-in");
        return;
    }

    for (auto _ : state)
        login->getAccount();

    if (list(*login, u"Cob_Account"_s).count() != kAccountSets ||
        list(*login, u"Cob_Year"_s).count() != kYearsPerAccountSet || !services.messages.shown().empty())
        state.SkipWithError("the lists were not filled as expected");
    state.counters["accounts"] = list(*login, u"Cob_Account"_s).count();
    state.counters["years"] = list(*login, u"Cob_Year"_s).count();
    login.reset();
    CloseDbConnection(services.context.connection);
}
BENCHMARK(LoginListsWith999AccountSets)->Unit(benchmark::kMillisecond)->UseRealTime();

// OK on the login window (account set 001, year 2008) until the main window is exposed.
void LoginOkToMainWindowShown(benchmark::State& state)
{
    StandinFixture standin;
    BenchServices services;
    if (!OpenDbConnection(services.context.connection, standin.serverText(), "SA", standin.saPassword(),
                          services.messages)) {
        state.SkipWithError("cannot connect to the stand-in");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        LoginWindow* login = &services.navigator.showLoginWindow();
        login->getAccount();
        QComboBox& years = list(*login, u"Cob_Year"_s);
        years.setCurrentIndex(years.findText(u"2008"_s));
        emit years.activated(years.currentIndex());  // as the user's pick
        QPushButton* ok = login->findChild<QPushButton*>(u"Cmd_OK"_s);
        state.ResumeTiming();

        ok->click();
        MainWindow* main = shownMainWindow();
        if (main == nullptr || !QTest::qWaitForWindowExposed(main)) {
            state.SkipWithError("the main window did not come up");
            break;
        }

        state.PauseTiming();
        main->close();
        runDeletions();
        state.ResumeTiming();
    }
    if (!services.messages.shown().empty())
        state.SkipWithError(services.messages.shown()[0].text.c_str());
    runDeletions();
    CloseDbConnection(services.context.connection);
}
BENCHMARK(LoginOkToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace famenu::bench
