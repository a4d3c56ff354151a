#include "shared/ui/window_services.h"

#include <optional>

#include "app/ui/process_lifetime.h"
#include "shared/ui/qt_messages.h"

namespace famenu {
namespace {

std::optional<WindowServices>& installed()
{
    static std::optional<WindowServices> services;
    return services;
}

const WindowServices& platformServices()
{
    static QtMessages messages;
    static ProcessLifetime lifetime;
    static const WindowServices services{messages, lifetime, machineRegistry(), userRegionalDates()};
    return services;
}

}  // namespace

const WindowServices& windowServices()
{
    return installed() ? *installed() : platformServices();
}

void installWindowServices(const WindowServices& services)
{
    installed().emplace(services);
}

void resetWindowServices()
{
    installed().reset();
}

}  // namespace famenu
