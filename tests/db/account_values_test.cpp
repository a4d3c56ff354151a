// The forms a value from the server must have before it goes into a statement.
#include "db/account_values.h"

#include "db/sql_literal.h"

#include <gtest/gtest.h>

namespace famenu {
namespace {

TEST(AccountValues, OnlyExactAsciiDigitsPass)
{
    // Ids must be exactly three ASCII digits and years exactly four. Padding, signs, quotes,
    // separators and full-width digits are all refused.
    for (const char* id : {"001", "999", "000"})
        EXPECT_TRUE(isAccountId(id)) << id;
    for (const char* id : {"", "01", "0001", "1--", "0'1", " 01", "01 ", "１２３", "-01"})
        EXPECT_FALSE(isAccountId(id)) << id;
    for (const char* year : {"2008", "1999"})
        EXPECT_TRUE(isFiscalYear(year)) << year;
    for (const char* year : {"", "208", "20080", "2008;", "2008 ", "20'8", "２００８"})
        EXPECT_FALSE(isFiscalYear(year)) << year;
}

TEST(AccountValues, TheRefusalNamesTheAccountSet)
{
    EXPECT_NO_THROW(requireAccountValues("001", "2008"));
    try {
        requireAccountValues("001", "2008;");
        FAIL() << "expected AccountValueError";
    } catch (const AccountValueError& error) {
        // The message must name the account set and quote the rejected year, so the user can tell
        // which value was refused.
        EXPECT_NE(std::string(error.what()).find("帐套 001"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("2008;"), std::string::npos) << error.what();
    }
    EXPECT_THROW(requireAccountId("1--"), AccountValueError);
}

TEST(QuotedLiteral, DoublesEveryQuoteSoThatTheValueCannotEndTheLiteral)
{
    // The value is wrapped in single quotes and every embedded quote is doubled; an empty value
    // becomes ''.
    EXPECT_EQ(quotedLiteral("2008-04-15"), "'2008-04-15'");
    EXPECT_EQ(quotedLiteral(""), "''");
    EXPECT_EQ(quotedLiteral("a'b"), "'a''b'");
    EXPECT_EQ(quotedLiteral("'; drop table x --"), "'''; drop table x --'");
    // Two quotes become four inside the surrounding pair, six in all.
    EXPECT_EQ(quotedLiteral("''"), "''''''");
}

}  // namespace
}  // namespace famenu
