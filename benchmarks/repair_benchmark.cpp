// A whole repair of the sample account set in-process against the stand-in over
// loopback: backup confirmed, the statements in one transaction, the success message.
#include "db/db_connection.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "shared/app_state.h"
#include "support/scripted_messages.h"
#include "support/standin_fixture.h"

#include <benchmark/benchmark.h>

namespace famenu::bench {
namespace {

class BackupConfirmed final : public BackupConfirmation {
public:
    bool confirmBackup() override { return true; }
};

// Puts back what a repair with month 3 changes, so that every repair does all its statements.
constexpr const char* kUndoRepair =
    "USE QMDATA_001_2008\n"
    "UPDATE AccInformation SET cValue = N'2008-03-15' WHERE cSysID = 'FA' AND cName = 'dWritableDate'\n"
    "UPDATE AccInformation SET cValue = N'2' WHERE cSysID = 'FA' AND cName = 'iLastSendDeprPeriod'\n"
    "UPDATE GL_mend SET bflag_FA = 0 WHERE iperiod = 3\n"
    "DELETE FROM fa_VtsObject WHERE iMonth = 3";

void WholeRepairOfTheSampleAccountSet(benchmark::State& state)
{
    testing::StandinFixture standin;
    DbConnection connection;
    connection.open(standin.settings());
    connection.setDefaultDatabase("QMDATA_001_2008");
    BackupConfirmed backup;
    testing::ScriptedMessages messages;
    AppState chosen;
    chosen.accountId = "001";
    chosen.fiscalYear = "2008";
    chosen.closedMonth = 3;

    for (auto _ : state) {
        state.PauseTiming();
        standin.runScript(kUndoRepair);
        standin.clearLog();
        messages.clear();
        state.ResumeTiming();

        RepairFA(connection, chosen, "2008-03-15", backup, userRegionalDates(), messages);

        if (messages.texts() != std::vector<std::string>{std::string(kRepairSucceededMessage)} ||
            standin.batches().size() != 8) {
            state.SkipWithError("the repair did not run all its statements");
            break;
        }
    }
}
BENCHMARK(WholeRepairOfTheSampleAccountSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace famenu::bench
