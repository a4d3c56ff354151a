// A whole repair of the sample account set in-process against the stand-in over
// loopback: backup confirmed, the statements in one transaction, the success message.
#include "db/db_connection.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "shared/app_state.h"
#include "support/scripted_messages.h"
#include "support/scripted_repair_windows.h"
#include "support/standin_fixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace famenu::bench {
namespace {

// Puts back what a repair with month 3 changes, so that every repair does all its statements.
constexpr const char* kUndoRepair =
    "USE QMDATA_001_2008\n"
    "UPDATE AccInformation SET cValue = N'2008-03-15' WHERE cSysID = 'FA' AND cName = 'dWritableDate'\n"
    "UPDATE AccInformation SET cValue = N'2' WHERE cSysID = 'FA' AND cName = 'iLastSendDeprPeriod'\n"
    "UPDATE GL_mend SET bflag_FA = 0 WHERE iperiod = 3\n"
    "DELETE FROM fa_VtsObject WHERE iMonth = 3";

// TDS 7.1 carries the transaction as batches of its own; they are not the repair's.
std::size_t repairStatements(const std::vector<std::string>& batches)
{
    return static_cast<std::size_t>(std::count_if(batches.begin(), batches.end(), [](const std::string& sql) {
        return sql.find("TRANSACTION") == std::string::npos && sql.find("@@TRANCOUNT") == std::string::npos;
    }));
}

void repairRepeatedly(benchmark::State& state, const standin::ServerVersion& release)
{
    testing::StandinFixture standin(testing::StandinConfig{.version = release});
    DbConnection connection;
    connection.open(standin.settings());
    connection.setDefaultDatabase("QMDATA_001_2008");
    testing::ScriptedRepairWindows backedUp;
    testing::ScriptedMessages messages;
    AppState chosen;
    chosen.accountId = "001";
    chosen.fiscalYear = "2008";
    chosen.closedMonth = 3;
    const RepairContext context{chosen, connection, userRegionalDates(), messages};

    for (auto _ : state) {
        state.PauseTiming();
        standin.runScript(kUndoRepair);
        standin.clearLog();
        messages.clear();
        state.ResumeTiming();

        RepairFA(context, backedUp, repairInputs(context, "2008-03-15"));

        if (messages.texts() != std::vector<std::string>{std::string(kRepairSucceededMessage)} ||
            repairStatements(standin.batches()) != 8) {
            state.SkipWithError("the repair did not run all its statements");
            break;
        }
    }
}
void WholeRepairOfTheSampleAccountSet(benchmark::State& state)
{
    repairRepeatedly(state, standin::currentServerVersion());
}
BENCHMARK(WholeRepairOfTheSampleAccountSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same against each older release the stand-in plays.
void WholeRepairOnRelease(benchmark::State& state, const char* release)
{
    repairRepeatedly(state, *standin::parseServerVersion(release));
}
BENCHMARK_CAPTURE(WholeRepairOnRelease, 2000, "2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRepairOnRelease, 2005, "2005")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRepairOnRelease, 2008, "2008")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRepairOnRelease, 2012, "2012")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRepairOnRelease, 2019, "2019")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace famenu::bench
