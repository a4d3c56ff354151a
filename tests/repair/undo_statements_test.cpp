// The undo's statements from a record, without a server: each conditioned on what the repair
// wrote and counting the rows it must change, values that cannot end their literal, and
// records that cannot be put back row by row.
#include "repair/undo_repair.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

// Closed month 3, set 001, year 2008, repaired latest date 2008-4-15. The expected statements take
// the repair's values to be iModiPeri 4, iLastPeriod 4 and iLastSendDeprPeriod 3.
const RepairInputs kMonth3{3, "001", "2008", "2008-4-15"};

// Values before the repair: one modifiable month, three AccInformation rows, and the FA flags of
// periods 3, 4 and 5.
RepairedRows sampleBefore()
{
    RepairedRows before;
    before.modifiableMonths = {DbValue("5")};
    before.accInformation = {{"dWritableDate", DbValue("2008-05-15")},
                             {"iLastPeriod", DbValue("5")},
                             {"iLastSendDeprPeriod", DbValue("4")}};
    before.monthEnds = {
        {DbValue("3"), DbValue("1")}, {DbValue("4"), DbValue("1")}, {DbValue("5"), DbValue("0")}};
    return before;
}

TEST(UndoStatements, PutBackEachChangedValueWhereTheRepairsValueStillStands)
{
    // The last argument lists the sModelIDs the repair added. Two of them make the delete expect 2
    // rows.
    const RepairRecord record =
        makeRepairRecord("srv", kMonth3, sampleBefore(), {DbValue("1"), DbValue("2")});
    // Starts non-empty, so the check that undoStatements sets it to "" means something.
    std::string notExact = "unset";
    const std::vector<CountedStatement> statements = undoStatements(record, &notExact);
    EXPECT_EQ(notExact, "");

    std::vector<std::pair<std::string, std::int64_t>> texts;
    texts.reserve(statements.size());
    for (const CountedStatement& statement : statements)
        texts.emplace_back(statement.sql, statement.rows);
    // Each update's WHERE also requires the value the repair wrote, so a value changed since then
    // matches no row and breaks the expected count of 1. Period 5 was open before and stays so, so
    // it gets no statement. The delete comes last.
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"update QMSYSTEM..ua_account_sub set iModiPeri=5 where cacc_id=001 and iyear=2008 and csub_id='FA' and "
         "iModiPeri=4",
         1},
        {"update AccInformation set cValue=N'2008-05-15' WHERE (cSysID = 'fa') AND cName='dWritableDate' AND "
         "cValue=N'2008-4-15'",
         1},
        {"update AccInformation set cValue=N'4' WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod' AND "
         "cValue=N'3'",
         1},
        {"update AccInformation set cValue=N'5' WHERE (cSysID = 'fa') AND cName='iLastPeriod' AND cValue=N'4'",
         1},
        // Period 3 stays closed; 4 was closed before and the repair opened it.
        {"update GL_mEnd set bflag_FA=1 WHERE bflag_FA=0 AND (iperiod=4)", 1},
        {"delete from fa_VtsObject where imonth=3", 2},
    };
    EXPECT_EQ(texts, expected);
}

TEST(UndoStatements, ValuesStayInsideTheirLiterals)
{
    RepairedRows before = sampleBefore();
    // The values go back inside quoted literals, with inner quotes doubled, whatever characters
    // they hold.
    before.modifiableMonths = {DbValue("4; drop table x")};
    before.accInformation = {{"dWritableDate", DbValue("2008'05'15")}};
    before.monthEnds.clear();
    const RepairRecord record = makeRepairRecord("srv", kMonth3, before, {});
    const std::vector<CountedStatement> statements = undoStatements(record);
    // monthEnds is cleared and no models were added, so only two statements remain: no flag update
    // and no delete.
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_NE(statements[0].sql.find("set iModiPeri='4; drop table x' where"), std::string::npos);
    EXPECT_NE(statements[1].sql.find("set cValue=N'2008''05''15' WHERE"), std::string::npos);
}

TEST(UndoStatements, RowsSharingAKeyWithDifferentValuesBeforeCannotBePutBack)
{
    RepairedRows before = sampleBefore();
    // A second iLastPeriod row with a different value before cannot be restored by one conditioned
    // update. No statements come back, and notExact names the key.
    before.accInformation.emplace_back("iLastPeriod", DbValue("7"));
    std::string notExact;
    EXPECT_TRUE(undoStatements(makeRepairRecord("srv", kMonth3, before, {}), &notExact).empty());
    EXPECT_NE(notExact.find("最新会计期间"), std::string::npos) << notExact;

    // Alike before, they go back together and are counted together.
    before.accInformation.back().second = DbValue("5");
    // With both rows at 5, one update restores them together and expects 2 rows.
    const auto statements = undoStatements(makeRepairRecord("srv", kMonth3, before, {}), &notExact);
    EXPECT_EQ(notExact, "");
    const auto lastPeriod = std::find_if(statements.begin(), statements.end(), [](const CountedStatement& s) {
        return s.sql.find("iLastPeriod") != std::string::npos;
    });
    ASSERT_NE(lastPeriod, statements.end());
    EXPECT_EQ(lastPeriod->rows, 2);
}

TEST(RepairRecords, OnePerServerAccountSetAndYearTheLaterReplacingTheEarlier)
{
    RepairRecords records;
    // Records are keyed by server, set and year. month5 replaces srv's month-3 record, while
    // "other" is kept apart.
    records.keep(makeRepairRecord("srv", kMonth3, sampleBefore(), {}));
    RepairInputs month5 = kMonth3;
    month5.closedMonth = 5;
    records.keep(makeRepairRecord("srv", month5, sampleBefore(), {}));
    records.keep(makeRepairRecord("other", kMonth3, sampleBefore(), {}));

    ASSERT_NE(records.find("srv", "001", "2008"), nullptr);
    EXPECT_EQ(records.find("srv", "001", "2008")->closedMonth, 5);
    EXPECT_EQ(records.find("srv", "001", "2009"), nullptr);
    EXPECT_EQ(records.find("srv", "002", "2008"), nullptr);
    // forget removes only the named server's record.
    records.forget("srv", "001", "2008");
    EXPECT_EQ(records.find("srv", "001", "2008"), nullptr);
    EXPECT_NE(records.find("other", "001", "2008"), nullptr);
}

}  // namespace
}  // namespace famenu
