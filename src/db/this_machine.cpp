#include "db/this_machine.h"

#include "text/ascii_case.h"

#include <algorithm>
#include <array>

namespace famenu {

bool isThisMachine(std::string_view host)
{
    constexpr std::array<std::string_view, 6> kLoopbackNames = {"(local)",   ".",   "localhost",
                                                                "127.0.0.1", "::1", "[::1]"};
    if (std::any_of(kLoopbackNames.begin(), kLoopbackNames.end(),
                    [&](std::string_view name) { return equalsIgnoringCase(host, name); }))
        return true;
    const std::string own = thisMachineName();
    return !own.empty() && equalsIgnoringCase(host, own);
}

}  // namespace famenu
