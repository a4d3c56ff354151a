// The undo of the last repair against the stand-in through the real driver: a repair with
// the wrong month taken back to exactly the state before it, and the undo refused or rolled
// back, with nothing changed, where someone touched the values since or the server fails.
#include "repair/undo_repair.h"

#include "period/check_period_state.h"
#include "period/load_period_state.h"
#include "repair/repair_fa.h"
#include "support/repaired_set_snapshot.h"
#include "support/scripted_messages.h"
#include "support/scripted_repair_windows.h"
#include "support/standin_fixture.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::repairedSetSnapshot;
using testing::ScriptedMessages;
using testing::ScriptedRepairWindows;
using testing::StandinFixture;

// Database the connection defaults to. The refusal scripts change tables under the same
// QMDATA_001_2008 name, so the repair's and the undo's unqualified statements hit the rows those
// scripts touch.
constexpr const char* kDatabase = "QMDATA_001_2008";

// Keeps what had reached the server when the undo question came up.
class RecordingAtTheQuestion : public ScriptedMessages {
public:
    explicit RecordingAtTheQuestion(const StandinFixture& standin) : standin_(standin) {}
    // Only a YesNoDefaultNo message counts as the undo's question. At that moment the batches the
    // server has received are copied, so a test can check what went out before the answer. Every
    // message still goes to ScriptedMessages::show, so scripted answers keep working.
    MessageAnswer show(const Message& message) override
    {
        if (message.style == MessageStyle::YesNoDefaultNo) {
            atTheQuestion = standin_.batches();
            question = message;
        }
        return ScriptedMessages::show(message);
    }
    // Starts non-empty, so a test that expects an empty log at the question fails when the
    // question never came up.
    std::vector<std::string> atTheQuestion{"not asked"};
    Message question;

private:
    // A reference, so the fixture must outlive this object. UndoRepairTest keeps that by declaring
    // standin before messages.
    const StandinFixture& standin_;
};

class UndoRepairTest : public ::testing::Test {
protected:
    // Each test starts from the fixture's sample data, with set 001 and year 2008. original is the
    // snapshot taken before any repair, which the Undone cases compare against.
    void SetUp() override
    {
        connection.open(standin.settings());
        connection.setDefaultDatabase(kDatabase);
        state.accountId = "001";
        state.fiscalYear = "2008";
        original = repairedSetSnapshot(standin);
    }
    // Runs a full repair with the given closed month and a latest date of 2008-03-15. Through the
    // context it keeps its record in records. The messages are cleared afterwards, so each test
    // sees only what the undo shows.
    void repair(std::int16_t month)
    {
        state.closedMonth = month;
        RepairFA(context, windows, repairInputs(context, "2008-03-15"));
        messages.clear();
    }
    // Always undoes set 001, year 2008. Tests of other keys call undoLastRepair directly.
    UndoEnd undo() { return undoLastRepair(connection, messages, records, "001", "2008"); }
    // Records are keyed by server text as well as set and year, so the lookup passes the fixture's
    // own server text.
    bool recordKept() const { return records.find(standin.serverText(), "001", "2008") != nullptr; }
    const Message& lastMessage() const { return messages.shown().back(); }

    // Declaration order matters. standin comes before messages, which refers to it, and state,
    // connection, messages and records all come before context, which is built from them.
    StandinFixture standin;
    DbConnection connection;
    AppState state;
    ScriptedRepairWindows windows;
    RecordingAtTheQuestion messages{standin};
    RepairRecords records;
    // records is passed by address, so the repair keeps its record where undo() and recordKept()
    // look.
    RepairContext context{state, connection, userRegionalDates(), messages, &records};
    std::vector<std::string> original;
};

// Month 3 where 5 was meant: the undo puts back every value, every flag and the month table
// exactly, sends nothing before Yes, and then the repair with 5 leaves values that check clean.
TEST_F(UndoRepairTest, WrongMonthIsTakenBackExactlyAndTheRightOneRepairsClean)
{
    // The snapshot must differ after the repair, or the later equality with original would prove
    // nothing.
    repair(3);
    ASSERT_NE(repairedSetSnapshot(standin), original);
    ASSERT_TRUE(recordKept());
    standin.clearLog();

    // clearLog just before means standin.batches() holds only what the undo sent.
    EXPECT_EQ(undo(), UndoEnd::Undone);

    // Empty at the question: the question is built from the record alone, and no batch reached the
    // server before Yes.
    EXPECT_TRUE(messages.atTheQuestion.empty()) << ::testing::PrintToString(messages.atTheQuestion);
    EXPECT_EQ(messages.question.style, MessageStyle::YesNoDefaultNo);
    // The question lists each change as current value → value put back. Here dWritableDate goes
    // 2008-4-15 → 2008-03-15, period 3's flag goes 1 → 0, and the three month-3 rows the repair
    // added are deleted.
    EXPECT_EQ(messages.question.text.find("iLastPeriod"), std::string::npos) << "unchanged by the repair";
    EXPECT_NE(
        messages.question.text.find("最新会计日期（AccInformation.dWritableDate）：2008-4-15 → 2008-03-15"),
        std::string::npos)
        << messages.question.text;
    EXPECT_NE(messages.question.text.find("期间 3 的固定资产结账标志（GL_mEnd.bflag_FA）：1 → 0"),
              std::string::npos);
    EXPECT_NE(messages.question.text.find("3 月的 3 行（sModelID 1、2、3）"), std::string::npos);
    EXPECT_NE(messages.question.details.find("delete from fa_VtsObject where imonth=3"), std::string::npos);

    // The snapshot covers every value, flag and month row of the set, so equality means the undo
    // was exact.
    EXPECT_EQ(repairedSetSnapshot(standin), original);
    EXPECT_EQ(messages.texts().back(), "固定资产菜单修复已撤销，请重新登陆W7！");
    EXPECT_EQ(lastMessage().style, MessageStyle::OkOnly);
    // A completed undo forgets its record, so a second undo would find nothing.
    EXPECT_FALSE(recordKept());

    // The undo read under update locks before it wrote anything.
    const auto sent = standin.batches();
    ASSERT_FALSE(sent.empty());
    // rfind(text, 0) == 0 checks that the batch starts with the text. The first batch locks the
    // modifiable month, then locks and holds the month-3 rows before any write.
    EXPECT_EQ(sent.front().rfind("select iModiPeri from QMSYSTEM..ua_account_sub with (updlock)", 0), 0u)
        << sent.front();
    EXPECT_NE(sent.front().find("with (updlock, holdlock) where imonth=3"), std::string::npos);

    // After the undo the set is as it was before month 3's repair. Repairing with 5 therefore
    // starts from the original, and CheckPeriodState returns no findings on the reloaded state.
    repair(5);
    const PeriodLoad reloaded = LoadPeriodState(connection, "001", "2008", userRegionalDates(), messages);
    EXPECT_TRUE(CheckPeriodState(reloaded.state, userRegionalDates()).empty());
}

TEST_F(UndoRepairTest, ReadsOnlyAfterTheBackupIsConfirmed)
{
    // The log is cleared before any repair, so the batch counts below cover the repairs alone.
    standin.clearLog();
    // Without a confirmed backup the repair sends nothing at all, not even its read, and keeps no
    // record.
    windows.backupConfirmed = false;
    repair(3);
    EXPECT_TRUE(standin.batches().empty());
    EXPECT_FALSE(recordKept());

    windows.backupConfirmed = true;
    repair(3);
    const auto sent = standin.batches();
    // Nine batches. The read of the rows the repair changes comes first, so the record holds their
    // values before any write. The first write sets iModiPeri to 4 for closed month 3. The last
    // adds month 3's fa_vtsobject rows for every model but sid 0.
    ASSERT_EQ(sent.size(), 9u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[0], repairedRowsQuery("001", "2008", addedModelsQuery()));
    EXPECT_EQ(sent[1].rfind("update QMSYSTEM..ua_account_sub set iModiPeri=4where", 0), 0u);
    EXPECT_EQ(sent[8], "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ");
}

TEST_F(UndoRepairTest, NoSendsNothingAndKeepsTheRecord)
{
    repair(3);
    const auto repaired = repairedSetSnapshot(standin);
    standin.clearLog();
    // Scripts No as the answer to the undo's question.
    messages.answer({MessageAnswer::No});
    EXPECT_EQ(undo(), UndoEnd::Declined);
    // Declining sends no batch at all, not even a read, since the question comes from the record.
    EXPECT_TRUE(standin.batches().empty());
    EXPECT_EQ(repairedSetSnapshot(standin), repaired);
    EXPECT_TRUE(recordKept());
}

TEST_F(UndoRepairTest, AnotherSetOrYearOrServerHasNoRecord)
{
    repair(3);
    // A record matches only its own set and year. Year 2009 and set 002 find none.
    EXPECT_EQ(undoLastRepair(connection, messages, records, "001", "2009"), UndoEnd::NoRecord);
    EXPECT_EQ(undoLastRepair(connection, messages, records, "002", "2008"), UndoEnd::NoRecord);
    // It also matches only its own server text.
    EXPECT_EQ(records.find("elsewhere", "001", "2008"), nullptr);
    // An undo that finds no record shows no message.
    EXPECT_TRUE(messages.shown().empty());
}

// A later repair of the same set and year replaces the record: its undo goes back to the
// state the earlier repair left.
TEST_F(UndoRepairTest, ALaterRepairReplacesTheRecord)
{
    repair(3);
    const auto afterFirst = repairedSetSnapshot(standin);
    // The repair with 5 replaces the month-3 record. So the undo returns to afterFirst, not to
    // original: only the last repair can be taken back.
    repair(5);
    EXPECT_EQ(undo(), UndoEnd::Undone);
    EXPECT_EQ(repairedSetSnapshot(standin), afterFirst);
}

class UndoOnReleaseTest : public ::testing::TestWithParam<const char*> {};

// Every release the tool serves takes the same read, hints and conditioned statements.
TEST_P(UndoOnReleaseTest, TakesTheRepairBackExactly)
{
    // Each parameter is parsed into the server version the fixture answers as. The test builds its
    // own objects because that version is fixed when the fixture is built.
    StandinFixture standin(testing::StandinConfig{.version = *standin::parseServerVersion(GetParam())});
    DbConnection connection;
    connection.open(standin.settings());
    connection.setDefaultDatabase(kDatabase);
    AppState state;
    state.accountId = "001";
    state.fiscalYear = "2008";
    state.closedMonth = 3;
    ScriptedRepairWindows windows;
    ScriptedMessages messages;
    RepairRecords records;
    const RepairContext context{state, connection, userRegionalDates(), messages, &records};
    const auto original = repairedSetSnapshot(standin);

    RepairFA(context, windows, repairInputs(context, "2008-03-15"));
    ASSERT_NE(repairedSetSnapshot(standin), original);
    // On failure the messages shown are printed, to tell why the undo ended otherwise.
    EXPECT_EQ(undoLastRepair(connection, messages, records, "001", "2008"), UndoEnd::Undone)
        << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(repairedSetSnapshot(standin), original);
}

INSTANTIATE_TEST_SUITE_P(Release, UndoOnReleaseTest, ::testing::Values("2000", "2005", "2019"));

struct ChangedSinceCase {
    const char* name;
    const char* change;  // run by a plain client between the repair and the undo
    const char* named;   // what the refusal names
};

class UndoRefusalTest : public UndoRepairTest, public ::testing::WithParamInterface<ChangedSinceCase> {};

TEST_P(UndoRefusalTest, WritesNothingAndNamesTheChange)
{
    // Each case's change runs after the repair and before the undo, as a client other than the
    // tool would.
    repair(3);
    standin.runScript(GetParam().change);
    // The snapshot after the change: a refused undo must leave exactly this.
    const auto changed = repairedSetSnapshot(standin);

    EXPECT_EQ(undo(), UndoEnd::Refused);

    EXPECT_EQ(repairedSetSnapshot(standin), changed);
    EXPECT_EQ(lastMessage().style, MessageStyle::ExclamationOk);
    // The message starts with kUndoRefusedMessage, then names what changed, with the repaired
    // value and the current one.
    EXPECT_EQ(lastMessage().text.rfind(kUndoRefusedMessage, 0), 0u);
    EXPECT_NE(lastMessage().text.find(GetParam().named), std::string::npos) << lastMessage().text;
    EXPECT_TRUE(recordKept());
    // A refused undo may read, but no batch it sends deletes anything.
    for (const std::string& batch : standin.batches())
        EXPECT_EQ(batch.find("delete"), std::string::npos) << batch;
}

// Each case names its value with the repaired and current content. For example, iModiPeri was
// repaired to 4 and the script made it 6, and GL_mEnd had 12 rows after the repair and has 13 now.
// The test name comes from the case's name field.
INSTANTIATE_TEST_SUITE_P(
    ChangedSince, UndoRefusalTest,
    ::testing::Values(
        ChangedSinceCase{"ModifiableMonth",
                         "update QMSYSTEM..ua_account_sub set iModiPeri=6 where cAcc_Id='001' and iYear=2008 "
                         "and cSub_Id='FA'",
                         "最新可修改月份（QMSYSTEM..ua_account_sub.iModiPeri）：修复后为 4，现在为 6"},
        ChangedSinceCase{"LatestAccountingDate",
                         "update QMDATA_001_2008..AccInformation set cValue='2008-4-20' where cSysID='FA' "
                         "and cName='dWritableDate'",
                         "修复后为 2008-4-15，现在为 2008-4-20"},
        ChangedSinceCase{"ClosingFlag", "update QMDATA_001_2008..GL_mend set bflag_FA=1 where iperiod=4",
                         "期间 4 的固定资产结账标志（GL_mEnd.bflag_FA）：修复后为 0，现在为 1"},
        ChangedSinceCase{"PeriodAdded",
                         "insert into QMDATA_001_2008..GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) "
                         "values (13, 0, 0, 0)",
                         "GL_mEnd 的行：修复后有 12 行，现在有 13 行"},
        ChangedSinceCase{"MonthRowAddedBySuite",
                         "insert into QMDATA_001_2008..fa_VtsObject (iMonth, sModelID) values (3, 4)",
                         "修复添加了 3 行（sModelID 1、2、3），现在有 4 行（sModelID 1、2、3、4）"}),
    [](const auto& row) { return std::string(row.param.name); });

struct ServerFaultCase {
    const char* name;
    bool drop;
    const char* pattern;  // the batch that fails
};

class UndoFaultTest : public UndoRepairTest, public ::testing::WithParamInterface<ServerFaultCase> {};

// The connection cut or a statement refused in the middle: everything rolled back, the
// server's words shown, the record kept.
TEST_P(UndoFaultTest, LeavesTheRepairedStateAndKeepsTheRecord)
{
    // Faults are set only after the repair, so the repair itself runs clean.
    repair(3);
    const auto repaired = repairedSetSnapshot(standin);
    // dropWhen cuts the connection at the batch matching the pattern. failWhen makes that batch
    // fail with the server error given. The ^ anchors the pattern to the start of the batch.
    if (GetParam().drop)
        standin.dropWhen(GetParam().pattern);
    else
        standin.failWhen(GetParam().pattern, {547, 0, 16, "The DELETE statement conflicted with a rule."});

    // With the undo's statements run together, a failure at any one of them must leave none
    // applied.
    EXPECT_EQ(undo(), UndoEnd::Failed);

    // Faults are cleared before the snapshot, which reads through the same fixture.
    standin.clearFaults();
    // The set is back at the repaired state, not partly undone.
    EXPECT_EQ(repairedSetSnapshot(standin), repaired);
    EXPECT_EQ(lastMessage().style, MessageStyle::ExclamationOk);
    EXPECT_EQ(lastMessage().text.rfind(kUndoFailedMessage, 0), 0u) << lastMessage().text;
    // The server's words appear only when a statement was refused. A cut connection brings no
    // server message.
    if (!GetParam().drop) {
        EXPECT_NE(lastMessage().text.find("The DELETE statement conflicted with a rule."), std::string::npos);
    }
    EXPECT_TRUE(recordKept());
}

// The first case cuts at the GL_mEnd update, after earlier updates went out. The second refuses
// the delete, which comes last in the undo's statements.
INSTANTIATE_TEST_SUITE_P(Server, UndoFaultTest,
                         ::testing::Values(ServerFaultCase{"CutAfterTheFirstWrites", true, "^update GL_mEnd"},
                                           ServerFaultCase{"RefusesTheLastStatement", false, "^delete from"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
