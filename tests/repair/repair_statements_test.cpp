// The repair statements' texts and the new latest accounting date.
#include "repair/repair_statements.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

TEST(RepairStatements, WorkedExampleTextsByteForByte)
{
    const RepairInputs inputs{3, "001", "2008", "2008-4-15"};
    const std::vector<std::string> expected = {
        "update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and iyear=2008and csub_id='FA'",
        "update AccInformation set cValue='2008-4-15' WHERE (cSysID = 'fa') AND cName='dWritableDate'",
        "update AccInformation set cValue=4 WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
        "update AccInformation set cValue=3 WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
        "update GL_mEnd set bflag_FA=1 WHERE iperiod<=3",
        "update GL_mEnd set bflag_FA=0 WHERE iperiod>3",
    };
    EXPECT_EQ(repairUpdates(inputs), expected);
    EXPECT_EQ(largestMonthQuery(), "select max(imonth) as mMonth from dbo.fa_VtsObject");
    EXPECT_EQ(monthTopUp(3),
              "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ");
}

TEST(RepairStatements, NovemberMovesIntoDecember)
{
    const auto statements = repairUpdates({11, "002", "2009", "2009-12-31"});
    EXPECT_EQ(
        statements[0],
        "update QMSYSTEM..ua_account_sub set iModiPeri=12where cacc_id=002 and iyear=2009and csub_id='FA'");
    EXPECT_EQ(statements[2],
              "update AccInformation set cValue=12 WHERE (cSysID = 'fa') AND cName='iLastPeriod'");
    EXPECT_EQ(statements[4], "update GL_mEnd set bflag_FA=1 WHERE iperiod<=11");
}

TEST(NewWritableDate, SameDayInTheMonthAfterTheClosedOneOrItsLastDay)
{
    struct Case {
        CalendarDate latest;
        std::int16_t closedMonth;
        CalendarDate expected;
    };
    const Case cases[] = {
        {{2008, 3, 15}, 3, {2008, 4, 15}},                                        // the worked example
        {{2008, 11, 30}, 11, {2008, 12, 30}}, {{2008, 1, 31}, 1, {2008, 2, 29}},  // leap year
        {{2009, 1, 30}, 1, {2009, 2, 28}},    {{2008, 5, 31}, 3, {2008, 4, 30}},
        {{2008, 7, 31}, 7, {2008, 8, 31}},    {{2008, 2, 29}, 1, {2008, 2, 29}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newWritableDate(c.latest, c.closedMonth), c.expected)
            << c.latest.year << "-" << c.latest.month << "-" << c.latest.day << " M " << c.closedMonth;
    }
}

}  // namespace
}  // namespace famenu
