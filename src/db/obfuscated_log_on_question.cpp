#include "db/obfuscated_log_on_question.h"

namespace famenu {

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

}  // namespace famenu
