#pragma once
// The gate before the welcome window: is this build's edition of the suite installed?
// Decided from the DisplayName of the edition's uninstall registration(s).
#include "registry/machine_registry.h"
#include "shared/messages.h"
#include "welcome/deployment.h"

#include <array>
#include <string>
#include <string_view>

namespace famenu {

inline constexpr std::string_view kUninstallKeyPath =
    "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";
inline constexpr std::string_view kDisplayNameValue = "DisplayName";

struct EditionProductCodes {
    std::string_view editionName;
    std::string_view productCode;
    // Only for an edition sold as either of two products: read after productCode, either suffices.
    std::string_view alternativeProductCode = {};
};

// Rows are tested in order; the first exact match (whole text, case-sensitive) wins.
inline constexpr std::array<EditionProductCodes, 13> kEditionProductCodes{{
    {"W7.10", deployment::kProductCodes[0]},
    {"W7.10SP", deployment::kProductCodes[0]},
    {"W7.11(A)", deployment::kProductCodes[2], deployment::kProductCodes[1]},
    {"W7.11", deployment::kProductCodes[1]},
    {"W7.11A", deployment::kProductCodes[2]},
    {"W7.12", deployment::kProductCodes[3]},
    {"Vela", deployment::kProductCodes[4]},
    {"Vela2.0", deployment::kProductCodes[4]},
    {"Vela(2.0)", deployment::kProductCodes[4]},
    {"W7.20", deployment::kProductCodes[5]},
    {"W7.20SP", deployment::kProductCodes[6]},
    {"W7.21", deployment::kProductCodes[7]},
    {"W7.30SP", deployment::kProductCodes[8]},
}};

// True when the DisplayName under (one of) the edition's product code(s) is not empty.
// A name in no row reads the uninstall key itself.
bool IsEditionInstalled(std::string_view editionName, MachineRegistry& registry, Messages& messages);

// The text of a machine registry value as read into a 128-character buffer, in UTF-8;
// "" when the key is missing, the value is missing, empty or too long. A buffer that holds
// text but no terminating NUL is reported as "6:<description>" and gives "".
std::string ReadMachineRegistryText(MachineRegistry& registry, std::string_view keyPath,
                                    std::string_view valueName, Messages& messages);

}  // namespace famenu
