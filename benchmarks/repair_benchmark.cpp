// A whole repair of the sample account set in-process against the stand-in over
// loopback: backup confirmed, the statements in one transaction, the success message; the
// same with the read that keeps what it changed, and the undo of it from the user's Yes.
#include "db/db_connection.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "repair/undo_repair.h"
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

// records: the repair also reads, for the undo, what it changes (one more batch).
void repairRepeatedly(benchmark::State& state, const standin::ServerVersion& release,
                      RepairRecords* records = nullptr)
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
    const RepairContext context{chosen, connection, userRegionalDates(), messages, records};
    const std::size_t batches = records != nullptr ? 9 : 8;

    for (auto _ : state) {
        state.PauseTiming();
        standin.runScript(kUndoRepair);
        standin.clearLog();
        messages.clear();
        state.ResumeTiming();

        RepairFA(context, backedUp, repairInputs(context, "2008-03-15"));

        if (messages.texts() != std::vector<std::string>{std::string(kRepairSucceededMessage)} ||
            repairStatements(standin.batches()) != batches) {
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

void WholeRepairKeepingWhatItChanges(benchmark::State& state)
{
    RepairRecords records;
    repairRepeatedly(state, standin::currentServerVersion(), &records);
}
BENCHMARK(WholeRepairKeepingWhatItChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the Yes to the undo's question to its message: the read under update locks, the
// statements that put the values back, the commit.
void UndoOfTheRepairFromYesToItsMessage(benchmark::State& state)
{
    testing::StandinFixture standin;
    DbConnection connection;
    connection.open(standin.settings());
    connection.setDefaultDatabase("QMDATA_001_2008");
    testing::ScriptedRepairWindows backedUp;
    RepairRecords records;
    AppState chosen;
    chosen.accountId = "001";
    chosen.fiscalYear = "2008";
    chosen.closedMonth = 3;

    // Answers the question at once and clocks from there.
    class AnsweredAtOnce : public testing::ScriptedMessages {
    public:
        explicit AnsweredAtOnce(benchmark::State& clocked) : clocked_(clocked) {}
        MessageAnswer show(const Message& message) override
        {
            const MessageAnswer answer = testing::ScriptedMessages::show(message);
            if (message.style == MessageStyle::YesNoDefaultNo)
                clocked_.ResumeTiming();
            return answer;
        }

    private:
        benchmark::State& clocked_;
    } messages(state);
    const RepairContext context{chosen, connection, userRegionalDates(), messages, &records};

    for (auto _ : state) {
        state.PauseTiming();
        standin.runScript(kUndoRepair);
        RepairFA(context, backedUp, repairInputs(context, "2008-03-15"));
        messages.clear();

        const UndoEnd end = undoLastRepair(connection, messages, records, "001", "2008");

        if (end != UndoEnd::Undone || messages.texts().back() != kUndoSucceededMessage) {
            state.SkipWithError("the undo did not run");
            break;
        }
    }
}
BENCHMARK(UndoOfTheRepairFromYesToItsMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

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
