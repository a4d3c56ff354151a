#pragma once
// Everything a repair of account set 001, 2008 may touch, row for row, read by a plain
// client: what the repair tests compare before and after a repair, a failure or an undo.
#include "support/standin_fixture.h"

#include <string>
#include <vector>

namespace famenu::testing {

inline std::vector<std::string> repairedSetSnapshot(const StandinFixture& standin)
{
    constexpr const char* kDatabase = "QMDATA_001_2008";
    std::vector<std::string> values;
    const auto add = [&](const ResultSet& result) {
        for (std::size_t row = 0; row < result.rowCount(); ++row)
            for (std::size_t column = 0; column < result.columnCount(); ++column)
                values.push_back(result.value(row, column).value_or("NULL"));
        values.emplace_back("|");
    };
    add(standin.queryOnSecondConnection(
        "select cAcc_Id, iYear, cSub_Id, iModiPeri from QMSYSTEM..ua_account_sub "
        "order by cAcc_Id, iYear, cSub_Id"));
    add(standin.queryOnSecondConnection(
        "select cSysID, cName, cValue from AccInformation order by cSysID, cName", kDatabase));
    add(standin.queryOnSecondConnection("select iperiod, bflag_FA from GL_mend order by iperiod", kDatabase));
    add(standin.queryOnSecondConnection("select iMonth, sModelID from fa_VtsObject order by iMonth, sModelID",
                                        kDatabase));
    return values;
}

}  // namespace famenu::testing
