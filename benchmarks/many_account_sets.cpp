#include "many_account_sets.h"

#include "t_sql_script.h"

#include <cstdio>
#include <vector>

namespace famenu::bench {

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
