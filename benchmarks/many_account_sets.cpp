#include "many_account_sets.h"

#include <cstdio>
#include <vector>

namespace famenu::bench {
namespace {

constexpr std::size_t kRowsPerInsert = 1000;  // as many as SQL Server takes in one VALUES list

std::string accountId(int n)
{
    char id[4];
    std::snprintf(id, sizeof id, "%03d", n);
    return id;
}

void appendInserts(std::string& script, const std::string& head, const std::vector<std::string>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        script += i % kRowsPerInsert == 0 ? "\n" + head + "\n    (" : ",\n    (";
        script += rows[i] + ")";
    }
    script += "\nGO\n";
}

}  // namespace

std::string manyAccountSetsScript()
{
    std::vector<std::string> accounts;
    std::vector<std::string> periods;
    for (int n = 1; n <= kAccountSets; ++n) {
        const std::string id = accountId(n);
        accounts.push_back("'" + id + "', N'测试账套" + id + "有限公司', N'D:\\W7\\Admin\\ZT" + id + "', " +
                           std::to_string(kFirstYear) + ", 1, N'demo'");
        for (int year = kFirstYear; year < kFirstYear + kYearsPerAccountSet; ++year)
            for (int month = 1; month <= 12; ++month) {
                char row[96];
                std::snprintf(row, sizeof row, "'%s', %d, %d, '%d-%02d-01', '%d-%02d-28', 0", id.c_str(),
                              year, month, year, month, year, month);
                periods.emplace_back(row);
            }
    }
    std::string script = "USE QMSYSTEM\nGO\nDELETE FROM UA_ACCOUNT\nDELETE FROM UA_period\nGO\n";
    appendInserts(script,
                  "INSERT INTO UA_ACCOUNT (cAcc_Id, cAcc_Name, cAcc_Path, iYear, iMonth, cAcc_Master) VALUES",
                  accounts);
    appendInserts(script, "INSERT INTO UA_period (cAcc_Id, iYear, iId, dBegin, dEnd, bIsDelete) VALUES",
                  periods);
    return script;
}

}  // namespace famenu::bench
