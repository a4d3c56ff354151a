#include "app/start_up.h"

namespace famenu {

bool startUp(InstanceGuard& guard, Messages& messages)
{
    if (guard.acquire())
        return true;
    messages.show(std::string(kSecondInstanceMessage), MessageStyle::ExclamationOk);
    return false;
}

}  // namespace famenu
