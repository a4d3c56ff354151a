/*
 * Generates one T-SQL script that clears three QMSYSTEM account tables, refills them with the
 * benchmark's account sets and years, and creates one account database per set and year.
 * surveyedAccountSetsScript collects the rows for each table and hands them to appendInserts for
 * batching. It then appends, after switching to master, the per-database scripts built by
 * accountDatabaseScript. The generated values cover kSurveyedYearsPerAccountSet consecutive years
 * starting at kSurveyedFirstYear. A repair flag makes one database in ten disagree with its own
 * AccInformation values.
 */
#include "surveyed_account_sets.h"

#include "t_sql_script.h"

#include <vector>

namespace famenu::bench {
namespace {

// An account database whose values agree, except that every tenth one's latest closed
// month lags two months behind.
std::string accountDatabaseScript(const std::string& id, int year, bool needsRepair)
{
    const std::string name = "QMDATA_" + id + "_" + std::to_string(year);
    // A database that needs repair has FA marked closed for periods 1 to 4 instead of 1 to 5,
    // while its AccInformation still says iLastSendDeprPeriod 5.
    const int closed = needsRepair ? 4 : 5;
    std::string script = "CREATE DATABASE " + name + "\nGO\nUSE " + name + "\nGO\n";
    script +=
        "CREATE TABLE dbo.AccInformation (cSysID varchar(10) NOT NULL, cName varchar(50) NOT NULL, "
        "cCaption nvarchar(100) NULL, cValue nvarchar(255) NULL)\n"
        "CREATE TABLE dbo.GL_mend (iperiod tinyint NOT NULL, bflag_GL bit NOT NULL, bflag_FA bit NOT NULL, "
        "bflag_AR bit NOT NULL)\nGO\n";
    const std::string y = std::to_string(year);
    script +=
        "INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES\n"
        "    ('FA', 'dStartDate', N'开始使用日期', N'" +
        y + "-01-01'),\n    ('FA', 'dWritableDate', N'最新会计日期', N'" + y +
        "-06-20'),\n    ('FA', 'iLastPeriod', N'最新会计期间', N'6'),\n"
        "    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'5'),\n"
        "    ('GL', 'dWritableDate', N'总账最新会计日期', N'" +
        y + "-11-30')\nINSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES\n";
    // This writes twelve rows, with the GL and AR flags always 1. The last row closes the VALUES
    // list with GO instead of a comma. With closed = 4, periods 1-4 get FA 1 and periods 5-12 get
    // 0.
    for (int period = 1; period <= 12; ++period)
        script += "    (" + std::to_string(period) + ", 1, " + (period <= closed ? "1" : "0") + ", 1)" +
                  (period < 12 ? ",\n" : "\nGO\n");
    return script;
}

}  // namespace

std::string surveyedAccountSetsScript()
{
    std::vector<std::string> accounts;
    std::vector<std::string> periods;
    std::vector<std::string> subsystems;
    std::string databases;
    // setYear counts set-years across all sets rather than within each set. Index 0 is set 001's
    // first year, and index 10 is set 006's first year, because each set has two years.
    int setYear = 0;
    for (int n = 1; n <= kSurveyedAccountSets; ++n) {
        const std::string id = accountId(n);
        accounts.push_back("'" + id + "', N'测试账套" + id + "有限公司', N'D:\\W7\\Admin\\ZT" + id + "', " +
                           std::to_string(kSurveyedFirstYear) + ", 1, N'demo'");
        for (int year = kSurveyedFirstYear; year < kSurveyedFirstYear + kSurveyedYearsPerAccountSet; ++year) {
            const std::string y = std::to_string(year);
            periods.push_back("'" + id + "', " + y + ", 1, '" + y + "-01-01', '" + y + "-01-31', 0");
            subsystems.push_back("'" + id + "', " + y + ", 'FA', 0, 6, '" + y + "-01-01'");
            // The post-increment tests the value before counting it, so the very first set-year,
            // index 0, is one of those that need repair.
            databases += accountDatabaseScript(id, year, setYear++ % 10 == 0);
        }
    }
    // The DELETEs remove the account sets already listed, so afterwards only the generated ones
    // remain in the three tables.
    std::string script =
        "USE QMSYSTEM\nGO\nDELETE FROM UA_ACCOUNT\nDELETE FROM UA_period\nDELETE FROM ua_account_sub\nGO\n";
    appendInserts(script,
                  "INSERT INTO UA_ACCOUNT (cAcc_Id, cAcc_Name, cAcc_Path, iYear, iMonth, cAcc_Master) VALUES",
                  accounts);
    appendInserts(script, "INSERT INTO UA_period (cAcc_Id, iYear, iId, dBegin, dEnd, bIsDelete) VALUES",
                  periods);
    appendInserts(
        script,
        "INSERT INTO ua_account_sub (cAcc_Id, iYear, cSub_Id, bClosing, iModiPeri, dSubSysUsed) VALUES",
        subsystems);
    // The account databases are created after switching to master, and only once all of the
    // QMSYSTEM rows have been inserted.
    return script + "USE master\nGO\n" + databases;
}

}  // namespace famenu::bench
