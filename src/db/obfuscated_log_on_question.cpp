#include "db/obfuscated_log_on_question.h"

namespace famenu {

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

}  // namespace famenu
