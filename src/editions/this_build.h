#pragma once
// The edition of the running executable. Defined once per executable from the
// edition table (see editions.cmake); nothing else decides which edition a build is.
#include <cstdint>
#include <string_view>

namespace famenu {

struct BuildEdition {
    std::string_view deliverable;  // executable name, e.g. "famenu-repair-12"
    std::string_view editionName;  // e.g. "W7.12"
    std::int32_t toolNumber;       // e.g. 40
};

BuildEdition thisBuild();

}  // namespace famenu
