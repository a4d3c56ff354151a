#include "db/open_close_connection.h"

#include "db/obfuscated_log_on_question.h"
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

}  // namespace famenu
