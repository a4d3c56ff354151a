#include "db/this_machine.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace famenu {
namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool isThisMachine(std::string_view host)
{
    constexpr std::array<std::string_view, 6> kLoopbackNames = {"(local)",   ".",   "localhost",
                                                                "127.0.0.1", "::1", "[::1]"};
    if (std::any_of(kLoopbackNames.begin(), kLoopbackNames.end(),
                    [&](std::string_view name) { return sameName(host, name); }))
        return true;
    const std::string own = thisMachineName();
    return !own.empty() && sameName(host, own);
}

}  // namespace famenu
