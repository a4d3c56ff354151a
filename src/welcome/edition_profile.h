#pragma once
// The edition profile: the one thing in which the seven builds differ.
#include <cstdint>
#include <string>

namespace famenu {

struct EditionProfile {
    std::string editionName;
    std::int32_t toolNumber = 0;
};

// Stores this build's edition name and tool number in profile.
void LoadEditionProfile(EditionProfile& profile);

// The last three characters of "000" followed by the decimal digits of the number.
std::string ToolNumberText(std::int32_t toolNumber);

}  // namespace famenu
