#pragma once
// The two lists of the login window, read from the system database.
#include "db/db_connection.h"

#include <string>
#include <string_view>
#include <vector>

namespace famenu {

inline constexpr std::string_view kAccountListQuery =
    "SELECT '[' + CACC_ID + ']'+CACC_NAME FROM QMSYSTEM..UA_ACCOUNT ORDER BY CACC_ID";

std::string fiscalYearQuery(std::string_view accountId);

inline constexpr std::string_view kNoYearMessage =
    "无法正确获取帐套信息，\r\n\n请确认该服务器上正确安装了W7软件！";
inline constexpr std::string_view kNoYearTitle = "提示";

// The entries of a list in row order. A NULL value ends the list there: complete is
// then false and the entries before it stay.
struct ListRead {
    std::vector<std::string> entries;
    bool complete = true;
};

// Both throw DbError when the query fails; readFiscalYears throws AccountValueError,
// before anything is sent, for an account id that is not three digits.
ListRead readAccountLabels(DbConnection& connection);
ListRead readFiscalYears(DbConnection& connection, std::string_view accountId);

}  // namespace famenu
