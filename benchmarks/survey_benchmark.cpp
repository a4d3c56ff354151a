// The survey window over a server with 999 account sets (surveyed_account_sets.h), in-process
// against the stand-in over loopback: the whole survey, the time to the first rows painted,
// and the statements sent per account set and year.
#include "bench_services.h"
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "shared/ui/qt_compat.h"
#include "support/standin_fixture.h"
#include "survey/ui/survey_window.h"
#include "surveyed_account_sets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace famenu::bench {
namespace {

constexpr int kSetYears = kSurveyedAccountSets * kSurveyedYearsPerAccountSet;

// The moment the table is first painted with rows in it.
class FirstRowsPainted final : public QObject {
public:
    FirstRowsPainted(QTableView& view, const QElapsedTimer& clock) : view_(view), clock_(clock)
    {
        // The filter sits on the viewport rather than the view, because a QTableView's cells are
        // painted in its viewport widget.
        view.viewport()->installEventFilter(this);
    }
    // Milliseconds on the shared clock at the first paint that had rows. It stays -1 when no such
    // paint happened, and the completeness check counts that as a failure.
    qint64 atMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first qualifying paint is recorded, since atMs is no longer negative once set.
        // Paints of the still-empty table before the rows arrive are ignored.
        if (event->type() == QEvent::Paint && atMs < 0 && view_.model()->rowCount() > 0)
            atMs = clock_.elapsed();
        // Returning the base result passes the event on, so the viewport still paints normally.
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView& view_;
    const QElapsedTimer& clock_;
};

void SurveyOf999AccountSets(benchmark::State& state)
{
    testing::StandinFixture standin;
    standin.runScript(surveyedAccountSetsScript());
    BenchServices services;
    if (!OpenDbConnection(services.context.connection, standin.serverText(), "SA", standin.saPassword(),
                          services.messages)) {
        state.SkipWithError("cannot connect to the stand-in");
        return;
    }

    double surveyMs = 0;
    double firstRowsMs = 0;
    std::size_t statements = 0;
    for (auto _ : state) {
        // Building the window and looking up its children stay outside the timed region. Only the
        // stretch from show() to the end of the survey is measured.
        state.PauseTiming();
        standin.clearLog();
        QElapsedTimer clock;
        auto* window =
            new SurveyWindow(nullptr, services.context.connection, userRegionalDates(), services.messages);
        auto* table = window->findChild<QTableView*>(u"grdSurvey"_s);
        auto* cancel = window->findChild<QPushButton*>(u"cmdCancel"_s);
        // painted keeps references to table and clock, so it has to live no longer than they do;
        // it is scoped to this iteration.
        FirstRowsPainted painted(*table, clock);
        state.ResumeTiming();

        clock.start();
        window->show();
        // Cancel is enabled while the survey runs: done, interrupted or failed alike end the wait.
        while (cancel->isEnabled())
            QApplication::processEvents();

        state.PauseTiming();
        // Nanoseconds divided by 1e6 keep the fraction, so 2,500,000 ns becomes 2.5 ms.
        surveyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        firstRowsMs = static_cast<double>(painted.atMs);
        statements = standin.batches().size();
        // The run counts only if all of these hold: every set and year is in the table, no message
        // box was shown, and a paint with rows was seen.
        const bool complete =
            table->model()->rowCount() == kSetYears && services.messages.shown().empty() && painted.atMs >= 0;
        window->close();
        // Flushing deferred deletions here destroys objects scheduled with deleteLater during the
        // close, before the next iteration or the closing of the connection.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the survey did not read every account set and year");
            break;
        }
    }
    state.counters["set_years"] = kSetYears;
    // With Iterations(1) the loop runs once, so these counters hold that single survey. For
    // example, 1998 ms over 1998 set-years gives 1 ms per set and year.
    state.counters["ms_per_set_year"] = surveyMs / kSetYears;
    state.counters["first_rows_ms"] = firstRowsMs;
    state.counters["statements_per_set_year"] = static_cast<double>(statements) / kSetYears;
    CloseDbConnection(services.context.connection);
}
BENCHMARK(SurveyOf999AccountSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace famenu::bench
