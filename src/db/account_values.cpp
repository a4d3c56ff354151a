#include "db/account_values.h"

#include <algorithm>
#include <string>

namespace famenu {
namespace {

bool isDigits(std::string_view text, std::size_t count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isAccountId(std::string_view text)
{
    return isDigits(text, 3);
}

bool isFiscalYear(std::string_view text)
{
    return isDigits(text, 4);
}

void requireAccountId(std::string_view accountId)
{
    if (!isAccountId(accountId))
        throw AccountValueError("帐套号“" + std::string(accountId) +
                                "”不是三位数字，不能使用该帐套，未向服务器发送任何语句。\n"
                                "The account set id \"" +
                                std::string(accountId) +
                                "\" is not three digits; the account set cannot be used and nothing was "
                                "sent to the server.");
}

void requireAccountValues(std::string_view accountId, std::string_view fiscalYear)
{
    requireAccountId(accountId);
    if (!isFiscalYear(fiscalYear))
        throw AccountValueError("帐套 " + std::string(accountId) + " 的会计年度“" + std::string(fiscalYear) +
                                "”不是四位数字，不能使用，未向服务器发送任何语句。\n"
                                "The fiscal year \"" +
                                std::string(fiscalYear) + "\" of account set " + std::string(accountId) +
                                " is not four digits; it cannot be used and nothing was sent to the server.");
}

}  // namespace famenu
