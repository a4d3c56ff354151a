// The pure pieces under the database layer: texts through SQLWCHAR (malformed ones in
// tests/text), account labels, result lookups.
#include "db/account_label.h"
#include "db/db_error.h"
#include "db/odbc_text.h"
#include "db/result_set.h"
#include "shared/app_state.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace famenu {
namespace {

TEST(OdbcText, RoundTripsChineseAndCharactersBeyondTheBasicPlane)
{
    for (const std::string& text : std::initializer_list<std::string>{"", "abc", "演示科技有限公司", "é€",
                                                                      "😀 x", std::string("a\0b", 3)}) {
        const odbc::WideString wide = odbc::toWide(text);
        EXPECT_EQ(odbc::toUtf8(wide), text);
    }
    EXPECT_EQ(odbc::toWide("中").size(), 1u);
    EXPECT_EQ(odbc::toWide("😀").size(), 2u) << "a surrogate pair";
}

struct LabelCase {
    const char* label;
    const char* accountId;
};

class AccountLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AccountLabelTest, TakesUpToThreeCharactersFromTheSecond)
{
    AppState state;
    state.accountId = "old";
    SetAccountFromLabel(state, GetParam().label);
    EXPECT_EQ(state.accountId, GetParam().accountId);
}

INSTANTIATE_TEST_SUITE_P(Labels, AccountLabelTest,
                         ::testing::Values(LabelCase{"[001]演示科技有限公司", "001"}, LabelCase{"[1]", "1]"},
                                           LabelCase{"", ""}, LabelCase{"[", ""}, LabelCase{"[01", "01"},
                                           LabelCase{"[演示科技]", "演示科"},
                                           LabelCase{"演示科技", "示科技"}));

TEST(ResultSet, LooksUpColumnsByNameWithoutRegardToCase)
{
    const ResultSet result({"iYear", "cAcc_Name"},
                           {{DbValue("2008"), std::nullopt}, {DbValue(""), DbValue("x")}});
    EXPECT_EQ(result.rowCount(), 2u);
    EXPECT_EQ(result.value(0, "IYEAR"), DbValue("2008"));
    EXPECT_EQ(result.value(0, "cacc_name"), std::nullopt);
    EXPECT_EQ(result.value(1, std::size_t{0}), DbValue(""));
    EXPECT_THROW(result.value(0, "missing"), DbError);
    EXPECT_THROW(result.value(2, std::size_t{0}), DbError);
    EXPECT_THROW(result.value(0, std::size_t{2}), DbError);
}

}  // namespace
}  // namespace famenu
