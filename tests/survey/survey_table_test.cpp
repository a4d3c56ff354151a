// The survey's table as the window shows it and the clipboard takes it.
#include "survey/survey_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

// Builds a row with only the label, year, verdict and notes set; the account id and values stay
// empty and the row cannot be opened, so a test that needs values fills them in afterwards.
SurveyRow row(std::string label, std::string year, SurveyVerdict verdict, std::vector<std::string> notes = {})
{
    return SurveyRow{.accountLabel = std::move(label),
                     .accountId = {},
                     .fiscalYear = std::move(year),
                     .values = {},
                     .verdict = verdict,
                     .notes = std::move(notes),
                     .openable = false};
}

// The unchecked row is added first yet comes out second, so text() follows the table's display
// order rather than the order of add().
TEST(SurveyTable, TabSeparatedTextHasTheTitlesThenOneLinePerRowInTableOrder)
{
    SurveyRow needs = row(
        "[001]演示科技有限公司", "2008", SurveyVerdict::NeedsRepair,
        {"最新可修改月份与最新会计日期所属月份不同，请修复！", "最新可修改月份-最新已结账月份<>1，请修复！"});
    // The columns do not follow the order of these fields: the row below reads 4, 2, 2008-03-15,
    // 4, 2008-01-01, 2, that is modifiable month, closed month, accounting date, period, start
    // date and depreciation period.
    needs.values = {.startDate = "2008-01-01",
                    .latestAccountingDate = "2008-03-15",
                    .latestClosedMonth = "2",
                    .latestModifiableMonth = "4",
                    .latestAccountingPeriod = "4",
                    .lastDepreciationPeriod = "2"};
    SurveyTable table;
    table.add(row("[007]空帐套测试", "", SurveyVerdict::NotChecked, {"该账套没有会计年度"}));
    table.add(needs);

    // Each line ends in \r\n and a row's notes share the last cell, joined by one space. The
    // unchecked row's empty year and six empty values give eight tabs between its label and its
    // note.
    EXPECT_EQ(
        table.text(),
        "状态\t账套\t会计年度\t最新可修改月份\t最新已结账月份\t最新会计日期\t最新会计期间\t开始使用日期\t"
        "最后分配折旧期间\t检测结果\r\n"
        "需要修复\t[001]演示科技有限公司\t2008\t4\t2\t2008-03-15\t4\t2008-01-01\t2\t"
        "最新可修改月份与最新会计日期所属月份不同，请修复！ 最新可修改月份-最新已结账月份<>1，请修复！\r\n"
        "无法检测\t[007]空帐套测试\t\t\t\t\t\t\t\t该账套没有会计年度\r\n");
}

TEST(SurveyTable, ServerTextsWithTabsAndLineBreaksStayInTheirCell)
{
    const SurveyRow failed =
        row("[009]a\tb", "2013", SurveyVerdict::NotChecked, {"[FreeTDS][SQL Server]first\r\nsecond\tthird"});
    // Column 1 is the label, and the last index is the result column. Each tab, carriage return
    // and line feed becomes one space, so "\r\n" leaves two spaces and the line count stays one
    // per row.
    EXPECT_EQ(surveyCell(failed, 1), "[009]a b");
    EXPECT_EQ(surveyCell(failed, surveyColumnTitles().size() - 1),
              "[FreeTDS][SQL Server]first  second third");
}

// Each case is checked twice: positionFor is asked before each add(), and the labels are read back
// from top to bottom.
struct OrderCase {
    const char* name;
    std::vector<SurveyVerdict> read;     // in the order the survey produced them
    std::vector<std::size_t> positions;  // where each went when it was added
    std::vector<std::size_t> displayed;  // the read rows' indexes, top to bottom
};

class SurveyOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SurveyOrder, RowsNeedingRepairComeFirstThenTheUncheckedAndEachGroupKeepsItsReadOrder)
{
    SurveyTable table;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < GetParam().read.size(); ++i) {
        // positionFor is called before add(), so it gives the slot the row will take among the
        // rows already present. In RepairAfterInOrder the positions are 0, 0, 2 and 1: the second
        // repair row goes after the first one but above both in-order rows.
        positions.push_back(table.positionFor(GetParam().read[i]));
        table.add(row(std::to_string(i), "", GetParam().read[i]));
    }
    std::vector<std::size_t> displayed;
    for (std::size_t position = 0; position < table.size(); ++position)
        displayed.push_back(std::stoul(table.row(position).accountLabel));
    EXPECT_EQ(positions, GetParam().positions);
    EXPECT_EQ(displayed, GetParam().displayed);
}

using enum SurveyVerdict;
// UncheckedBetween shows the full order. The repair row comes first, then both unchecked rows in
// read order, then the in-order row, which gives 2, 0, 3, 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyOrder,
    ::testing::Values(
        OrderCase{"AllInOrder", {InOrder, InOrder, InOrder}, {0, 1, 2}, {0, 1, 2}},
        OrderCase{
            "RepairAfterInOrder", {InOrder, NeedsRepair, InOrder, NeedsRepair}, {0, 0, 2, 1}, {1, 3, 0, 2}},
        OrderCase{
            "UncheckedBetween", {NotChecked, InOrder, NeedsRepair, NotChecked}, {0, 1, 0, 2}, {2, 0, 3, 1}},
        OrderCase{"AllThreeReversed", {InOrder, NotChecked, NeedsRepair}, {0, 0, 0}, {2, 1, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SurveyTable, SummaryCountsEveryRowAndThoseNeedingRepair)
{
    SurveyTable table;
    // An empty table still gives the full sentence, with both counts zero.
    EXPECT_EQ(table.summary(), "共检测 0 个账套年度，其中 0 个需要修复");
    for (SurveyVerdict verdict : {InOrder, NeedsRepair, NotChecked, NeedsRepair, InOrder})
        table.add(row("x", "2008", verdict));
    // The total counts unchecked rows too, so 5 rows give 5, and only the two NeedsRepair rows
    // give the 2.
    EXPECT_EQ(table.summary(), "共检测 5 个账套年度，其中 2 个需要修复");
}

}  // namespace
}  // namespace famenu
