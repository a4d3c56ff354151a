#pragma once
// The account id and the fiscal year come from the server and go into statements and a
// database name unquoted: only their exact forms may pass.
#include <stdexcept>
#include <string_view>

namespace famenu {

// An account id or a fiscal year that is not in its form; nothing has been sent.
class AccountValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isAccountId(std::string_view text);   // exactly three ASCII digits
bool isFiscalYear(std::string_view text);  // exactly four ASCII digits

// Throws AccountValueError naming the account set when either value is not in its form.
void requireAccountId(std::string_view accountId);
void requireAccountValues(std::string_view accountId, std::string_view fiscalYear);

}  // namespace famenu
