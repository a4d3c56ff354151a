#include "db/login_queries.h"

#include "db/account_values.h"
#include "db/sql_literal.h"

namespace famenu {
namespace {

ListRead readFirstColumn(DbConnection& connection, std::string_view sql)
{
    const ResultSet result = connection.query(sql);
    ListRead list;
    for (std::size_t row = 0; row < result.rowCount(); ++row) {
        const DbValue& value = result.value(row, std::size_t{0});
        if (!value) {
            list.complete = false;
            break;
        }
        list.entries.push_back(*value);
    }
    return list;
}

}  // namespace

std::string fiscalYearQuery(std::string_view accountId)
{
    return std::string(" SELECT  distinct iYear") + " FROM    QMSystem..UA_period" +
           " where   cAcc_ID=" + quotedLiteral(accountId) + " order by iYear";
}

ListRead readAccountLabels(DbConnection& connection)
{
    return readFirstColumn(connection, kAccountListQuery);
}

ListRead readFiscalYears(DbConnection& connection, std::string_view accountId)
{
    requireAccountId(accountId);
    return readFirstColumn(connection, fiscalYearQuery(accountId));
}

}  // namespace famenu
