/*
 * Fills the edition profile from this build and formats its tool number.
 */
#include "welcome/edition_profile.h"

#include "editions/this_build.h"

namespace famenu {

void LoadEditionProfile(EditionProfile& profile)
{
    const BuildEdition build = thisBuild();
    profile.editionName = std::string(build.editionName);
    profile.toolNumber = build.toolNumber;
}

std::string ToolNumberText(std::int32_t toolNumber)
{
    const std::string padded = "000" + std::to_string(toolNumber);
    // Keeps the last three characters: 7 gives "007", 1234 gives "234".
    return padded.substr(padded.size() - 3);
}

}  // namespace famenu
