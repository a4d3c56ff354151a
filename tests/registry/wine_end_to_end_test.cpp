// The Linux backend and the gate together, on prefixes written from scratch: one by hand,
// and one per edition by scripts/make-wine-prefix.sh (which asks famenu-editions for the table).
#include "support/scripted_messages.h"
#include "welcome/edition_installed.h"
#include "wine_test_environment.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace famenu {
namespace {

using testing::FakeWinePrefix;
using testing::ScriptedMessages;

TEST(WineEndToEnd, GeneratedWin64PrefixWithW712IsInstalled)
{
    FakeWinePrefix prefix;
    prefix.writeSystemReg(
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
        "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\" +
        std::string(deployment::kProductCodes[3]) +
        "] 1797079962\n#time=1dd8a37ad454252\n"
        "\"DisplayName\"=\"W7 W7.12\"\n");
    ScriptedMessages messages;
    EXPECT_TRUE(IsEditionInstalled("W7.12", machineRegistry(), messages));
    EXPECT_FALSE(IsEditionInstalled("W7.21", machineRegistry(), messages));
    EXPECT_TRUE(messages.shown().empty());
}

TEST(WineEndToEnd, PrefixScriptRegistersEveryEdition)
{
    const std::string script = std::string(FAMENU_SOURCE_DIR) + "/scripts/make-wine-prefix.sh";
    for (const auto& row : kEditionProductCodes) {
        SCOPED_TRACE(row.editionName);
        FakeWinePrefix prefix;
        const std::string command = "FAMENU_EDITIONS='" + std::string(FAMENU_EDITIONS_PROGRAM) + "' bash '" +
                                    script + "' '" + prefix.path().string() + "' '" +
                                    std::string(row.editionName) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ScriptedMessages messages;
        EXPECT_TRUE(IsEditionInstalled(row.editionName, machineRegistry(), messages));
        EXPECT_TRUE(messages.shown().empty());
    }
}

}  // namespace
}  // namespace famenu
