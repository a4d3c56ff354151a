// The survey under Wine when the server cuts the connection part-way: the lost link must be
// seen through Wine's odbc32 as on Linux, or the survey would go on reading into a dead
// connection, one failed row after another. scripts/test-windows.sh starts the stand-in
// that cuts the connection at the first read of QMDATA_003_2010 and names it in
// FAMENU_WINE_TEST_SERVER_DROP.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "period/regional_dates.h"
#include "support/scripted_messages.h"
#include "survey/account_year_survey.h"
#include "wine_standin.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

TEST(WineSurvey, AConnectionCutPartWayStopsTheSurveyWithItsMessage)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_DROP");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    testing::ScriptedMessages messages;
    DbConnection connection;
    ASSERT_TRUE(OpenDbConnection(connection, standin->server, "SA", standin->password, messages));
    AccountYearSurvey survey(connection, userRegionalDates());
    std::vector<SurveyRow> rows;
    try {
        while (!survey.finished())
            if (auto row = survey.step())
                rows.push_back(std::move(*row));
        ADD_FAILURE() << "the survey ran to its end over a cut connection";
    } catch (const SurveyInterrupted& interrupted) {
        EXPECT_EQ(std::string(interrupted.what()).rfind("与服务器的连接已断开，全部检测已停止", 0), 0u)
            << interrupted.what();
    }
    EXPECT_FALSE(survey.finished());
    // The rows read before the cut, each read whole.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].accountLabel + rows[0].fiscalYear, "[001]演示科技有限公司2008");
    EXPECT_EQ(rows[2].accountLabel + rows[2].fiscalYear, "[002]华东贸易集团2009");
    for (const SurveyRow& row : rows)
        EXPECT_TRUE(row.openable) << row.accountLabel << row.fiscalYear;
    CloseDbConnection(connection);
}

}  // namespace
}  // namespace famenu
