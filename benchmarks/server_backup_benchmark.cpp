// The backup of 立即备份… against the stand-in over loopback: the tool's time for a backup of
// a 200 MB account database beside the stand-in's own time for the same statements sent by a
// plain client, and how long the backup window goes without a repaint while it runs.
#include "db/db_connection.h"
#include "repair/server_backup.h"
#include "repair/ui/backup_window.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace famenu::bench {
namespace {

constexpr const char* kAccountDatabase = "QMDATA_001_2008";

// Rows of 3200 characters, doubled sixteen times: 65536 rows, some 210 MB.
constexpr const char* kFill200Mb = R"(USE QMDATA_001_2008
CREATE TABLE BenchFill (id int NOT NULL, pad varchar(3200) NULL)
INSERT INTO BenchFill VALUES (1, REPLICATE_3200)
)";
constexpr int kDoublings = 16;

testing::StandinFixture& standinWith200MbAccountDatabase()
{
    static testing::StandinFixture standin;
    static const bool filled = [] {
        std::string script = kFill200Mb;
        script.replace(script.find("REPLICATE_3200"), 14, "'" + std::string(3200, 'x') + "'");
        standin.runScript(script);
        for (int i = 0; i < kDoublings; ++i)
            standin.runScript("USE QMDATA_001_2008\nINSERT INTO BenchFill SELECT id, pad FROM BenchFill");
        return true;
    }();
    (void)filled;
    return standin;
}

void emptyBackupFolder(testing::StandinFixture& standin)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(standin.server().backupFolder(), ignored))
        std::filesystem::remove(entry.path(), ignored);
}

DbConnection& openOn(testing::StandinFixture& standin, DbConnection& connection)
{
    connection.open(standin.settings());
    connection.setDefaultDatabase(kAccountDatabase);
    return connection;
}

void BackupOf200MbAccountDatabaseByTheTool(benchmark::State& state)
{
    testing::StandinFixture& standin = standinWith200MbAccountDatabase();
    DbConnection connection;
    ServerBackup backup(openOn(standin, connection), kAccountDatabase);
    for (auto _ : state) {
        state.PauseTiming();
        emptyBackupFolder(standin);
        state.ResumeTiming();
        backup.run([](const BackupProgress&) {});
    }
    emptyBackupFolder(standin);
}
BENCHMARK(BackupOf200MbAccountDatabaseByTheTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same seven statements as the tool sends them, through the driver with nothing else.
void BackupOf200MbAccountDatabaseByAPlainClient(benchmark::State& state)
{
    testing::StandinFixture& standin = standinWith200MbAccountDatabase();
    DbConnection connection;
    openOn(standin, connection);
    // The tool's texts, with the names it made, taken from one run of it.
    emptyBackupFolder(standin);
    standin.clearLog();
    ServerBackup(connection, kAccountDatabase).run([](const BackupProgress&) {});
    const std::vector<std::string> statements = standin.batches();
    for (auto _ : state) {
        state.PauseTiming();
        emptyBackupFolder(standin);
        state.ResumeTiming();
        for (const std::string& sql : statements)
            connection.execute(sql, DbConnection::kNoTimeout);
    }
    emptyBackupFolder(standin);
}
BENCHMARK(BackupOf200MbAccountDatabaseByAPlainClient)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Asks for a repaint of the progress bar every 10 ms and records when the repaints happen.
class RepaintClock final : public QObject {
public:
    explicit RepaintClock(QWidget& bar) : bar_(bar)
    {
        bar.installEventFilter(this);
        ticker_.setInterval(10);
        connect(&ticker_, &QTimer::timeout, &bar, [&bar] { bar.update(); });
        ticker_.start();
        clock_.start();
    }
    double longestGapMs() const { return static_cast<double>(longest_) / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && bar_.isVisible()) {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, now - last_);
            last_ = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& bar_;
    QTimer ticker_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

void BackupWindowRepaintsWhileTheBackupRuns(benchmark::State& state)
{
    testing::StandinFixture& standin = standinWith200MbAccountDatabase();
    DbConnection connection;
    openOn(standin, connection);
    testing::ScriptedMessages messages;
    double longest = 0;
    for (auto _ : state) {
        emptyBackupFolder(standin);
        BackupWindow window(nullptr, connection, kAccountDatabase, messages);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("prgBackup"));
        auto* ticked = window.findChild<QCheckBox*>(QStringLiteral("Check1"));
        RepaintClock clock(*bar);
        window.findChild<QPushButton*>(QStringLiteral("cmdBackupNow"))->click();
        if (!QTest::qWaitFor([&] { return ticked->isChecked() || !messages.shown().empty(); }, 600000) ||
            !messages.shown().empty()) {
            state.SkipWithError("the backup did not succeed");
            break;
        }
        longest = std::max(longest, clock.longestGapMs());
    }
    state.counters["longest_gap_ms"] = longest;
    emptyBackupFolder(standin);
}
BENCHMARK(BackupWindowRepaintsWhileTheBackupRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The driver's cancel may wait for the call it ends (unixODBC's SQLCancel does): the window
// must go on repainting from the press of 取消 until the backup has ended.
void BackupWindowRepaintsWhileACancelWaits(benchmark::State& state)
{
    testing::StandinFixture& standin = standinWith200MbAccountDatabase();
    DbConnection connection;
    openOn(standin, connection);
    testing::ScriptedMessages messages;
    double longest = 0;
    for (auto _ : state) {
        emptyBackupFolder(standin);
        BackupWindow window(nullptr, connection, kAccountDatabase, messages);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("prgBackup"));
        window.findChild<QPushButton*>(QStringLiteral("cmdBackupNow"))->click();
        if (!QTest::qWaitFor([&] { return bar->value() > 30 || !messages.shown().empty(); }, 600000) ||
            !messages.shown().empty()) {
            state.SkipWithError("the backup did not get under way");
            break;
        }
        RepaintClock clock(*bar);
        window.findChild<QPushButton*>(QStringLiteral("cmdBackupCancel"))->click();
        if (!QTest::qWaitFor([&] { return !messages.shown().empty(); }, 600000)) {
            state.SkipWithError("the cancel did not end the backup");
            break;
        }
        longest = std::max(longest, clock.longestGapMs());
        messages.clear();
    }
    state.counters["longest_gap_ms"] = longest;
    emptyBackupFolder(standin);
}
BENCHMARK(BackupWindowRepaintsWhileACancelWaits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace famenu::bench
