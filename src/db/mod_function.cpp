#include "db/mod_function.h"

#include "db/account_values.h"
#include "db/db_connection.h"
#include "db/db_error.h"
#include "db/suite_names.h"
#include "shared/app_state.h"

#include <exception>

namespace famenu {
namespace {

// Length in bytes of the UTF-8 sequence that starts with lead.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// count characters of text from the character at index first (both in code points).
std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
{
    std::size_t begin = 0;
    for (std::size_t skipped = 0; skipped < first && begin < text.size(); ++skipped)
        begin += sequenceLength(static_cast<unsigned char>(text[begin]));
    begin = std::min(begin, text.size());
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
        end += sequenceLength(static_cast<unsigned char>(text[end]));
    end = std::min(end, text.size());
    return text.substr(begin, end - begin);
}

void showFailure(Messages& messages, const std::string& text)
{
    try {
        messages.show(text, MessageStyle::OkOnly);
    } catch (...) {
        // Nothing more can be told; the result false still reports the failure.
    }
}

}  // namespace

std::string obfuscatedLogOnQuestion(std::string_view server)
{
    const std::string name(server);
    return "服务器“" + name +
           "”无法加密连接。如果继续登录，SA 密码将只经过简单混淆后在网络上传送，网络上的任何人都能还原它。\n"
           "是否仍要登录？\n\n"
           "The server \"" +
           name +
           "\" cannot encrypt the connection. If you log on anyway, the SA password will cross the network "
           "merely obfuscated, and anyone on the network can recover it.\nLog on anyway?";
}

bool OpenDbConnection(std::string_view server, std::string_view user, std::string_view password,
                      Messages& messages)
{
    // Asked anew at every log-on: the answer is not kept.
    const ObfuscatedLogOnConsent askUser = [&](std::string_view shownServer) {
        return messages.show(obfuscatedLogOnQuestion(shownServer), MessageStyle::YesNoDefaultNo,
                             std::string(kObfuscatedLogOnTitle)) == MessageAnswer::Yes;
    };
    try {
        DbConnection& connection = dbConnection();
        if (connection.isOpen())
            connection.close();
        connection.open(ConnectionSettings{std::string(server), std::string(user), std::string(password),
                                           std::string(suite::kMasterDatabase)},
                        askUser);
        return true;
    } catch (const LogOnDeclined&) {
        dbConnection().close();
        return false;
    } catch (const std::exception& error) {
        if (dbConnectionExists())
            dbConnection().close();
        showFailure(messages, error.what());
        return false;
    }
}

void CloseDbConnection()
{
    if (!dbConnectionExists())
        return;
    dbConnection().close();
    releaseDbConnection();
}

std::string accountIdFromLabel(std::string_view label)
{
    return std::string(characters(label, 1, 3));
}

void SetAccountFromLabel(std::string_view label)
{
    appState().accountId = accountIdFromLabel(label);
}

void useAccountDatabase()
{
    AppState& state = appState();
    requireAccountValues(state.accountId, state.fiscalYear);
    state.accountDatabase = suite::accountDatabaseName(state.accountId, state.fiscalYear);
    dbConnection().setDefaultDatabase(state.accountDatabase);
}

}  // namespace famenu
