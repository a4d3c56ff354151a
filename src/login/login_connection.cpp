#include "login/login_connection.h"

#include "db/account_values.h"
#include "db/suite_names.h"

#include <exception>
#include <string>

namespace famenu {
namespace {

void showFailure(Messages& messages, const std::string& text)
{
    try {
        messages.show(text, MessageStyle::OkOnly);
    } catch (...) {
        // Nothing more can be told; the result false still reports the failure.
    }
}

}  // namespace

bool OpenDbConnection(DbConnection& connection, std::string_view server, std::string_view user,
                      std::string_view password, Messages& messages)
{
    // Asked anew at every log-on: the answer is not kept.
    const ObfuscatedLogOnConsent askUser = [&](std::string_view shownServer, EncryptionDoubt doubt) {
        return messages.show(obfuscatedLogOnQuestion(shownServer, doubt), MessageStyle::YesNoDefaultNo,
                             std::string(kObfuscatedLogOnTitle)) == MessageAnswer::Yes;
    };
    try {
        connection.open(ConnectionSettings{std::string(server), std::string(user), std::string(password),
                                           std::string(suite::kMasterDatabase)},
                        askUser);
        return true;
    } catch (const LogOnDeclined&) {
        connection.close();
        return false;
    } catch (const std::exception& error) {
        connection.close();
        showFailure(messages, error.what());
        return false;
    }
}

void CloseDbConnection(DbConnection& connection)
{
    connection.close();
}

std::string obfuscatedLogOnQuestion(std::string_view server, EncryptionDoubt doubt)
{
    const std::string name(server);
    if (doubt == EncryptionDoubt::CannotConfirm) {
        return "无法确认与服务器“" + name +
               "”的连接是否加密。如果继续登录，SA 密码可能只经过简单混淆后在网络上传送，网络上的任何人都能还原它。\n"
               "是否仍要登录？\n\n"
               "Cannot confirm that the connection to the server \"" +
               name +
               "\" is encrypted. If you log on anyway, the SA password may cross the network merely "
               "obfuscated, and anyone on the network can recover it.\nLog on anyway?";
    }
    return "服务器“" + name +
           "”无法加密连接。如果继续登录，SA 密码将只经过简单混淆后在网络上传送，网络上的任何人都能还原它。\n"
           "是否仍要登录？\n\n"
           "The server \"" +
           name +
           "\" cannot encrypt the connection. If you log on anyway, the SA password will cross the network "
           "merely obfuscated, and anyone on the network can recover it.\nLog on anyway?";
}

void useAccountDatabase(DbConnection& connection, AppState& state)
{
    requireAccountValues(state.accountId, state.fiscalYear);
    state.accountDatabase = suite::accountDatabaseName(state.accountId, state.fiscalYear);
    connection.setDefaultDatabase(state.accountDatabase);
}

}  // namespace famenu
