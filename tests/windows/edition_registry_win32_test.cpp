// The installed-edition check through the real Win32 registry backend, against uninstall
// keys that Wine's own reg.exe wrote as the suite's 32-bit installer leaves them.
// scripts/test-windows.sh writes them before the run: it asks this program for the list
// (--list-registry-keys) and sets FAMENU_TEST_REGISTRY_KEYS once they are in place.
#include "support/scripted_messages.h"
#include "welcome/edition_installed.h"
#include "wine_locale.h"

#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {
namespace {

constexpr std::string_view kListMode = "--list-registry-keys";
constexpr std::string_view kChineseDisplayName = "维拉财务软件 2.0";

struct Registration {
    std::string_view edition;  // whose first product code names the key
    int view;                  // 32: where a 32-bit installer writes; 64: the native view only
    std::string displayName;
};

const std::vector<Registration>& registrations()
{
    static const std::vector<Registration> list{
        {"W7.12", 32, "  W7 12.0"},
        {"W7.21", 32, ""},
        {"W7.30SP", 32, "   "},
        {"Vela(2.0)", 32, std::string(kChineseDisplayName)},
        {"W7.11", 32, "W7 11.0"},
        {"W7.20", 64, "W7 20.0"},
        {"W7.20SP", 32, std::string(128, 'X')},  // one more than the buffer holds with its NUL
    };
    return list;
}

std::string_view productCodeOf(std::string_view edition)
{
    const auto row = std::find_if(std::begin(kEditionProductCodes), std::end(kEditionProductCodes),
                                  [&](const auto& r) { return r.editionName == edition; });
    return row->productCode;
}

std::string keyPathOf(std::string_view edition)
{
    return std::string(kUninstallKeyPath) + std::string(productCodeOf(edition));
}

// One line per key: view, path under HKEY_LOCAL_MACHINE and DisplayName, tab-separated.
int listRegistryKeys()
{
    for (const Registration& r : registrations()) {
        std::printf("%d\t%s\t%s\n", r.view, keyPathOf(r.edition).c_str(), r.displayName.c_str());
    }
    return 0;
}

class InstalledEditions : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("FAMENU_TEST_REGISTRY_KEYS") == nullptr)
            GTEST_SKIP() << "the test keys are written by scripts/test-windows.sh";
    }
    testing::ScriptedMessages messages;
};

struct Case {
    std::string_view edition;
    bool installed;
    std::string text;  // DisplayName under the edition's first product code
};

TEST_F(InstalledEditions, DecidedByTheDisplayNameInThe32BitView)
{
    const Case cases[] = {
        {"W7.12", true, "  W7 12.0"},  // leading blanks kept
        {"W7.21", false, ""},          // empty DisplayName
        {"W7.30SP", true, "   "},      // blanks only still count
        {"W7.11(A)", true, ""},        // its first key is missing, the second found
        {"W7.11A", false, ""},         // that missing key alone
        {"W7.20", false, ""},          // only in the 64-bit view
        {"W7.20SP", false, ""},        // too long for the buffer
        {"W7.10", false, ""},          // never registered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition));
        EXPECT_EQ(IsEditionInstalled(c.edition, machineRegistry(), messages), c.installed);
        EXPECT_EQ(
            ReadMachineRegistryText(machineRegistry(), keyPathOf(c.edition), kDisplayNameValue, messages),
            c.text);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(InstalledEditions, ChineseDisplayNameFollowsTheAnsiCodePage)
{
    // The ANSI read hands over the text in the user's code page: intact under 936 (GBK),
    // one "?" per character under 1252; either way the edition counts as installed.
    const auto locale = testing::expectedWineLocale();
    ASSERT_TRUE(locale) << "no expectations for this LC_ALL; run under LC_ALL=C.UTF-8 or zh_CN.UTF-8";
    ASSERT_EQ(GetACP(), locale->ansiCodePage) << "the code page is not the one LC_ALL asked for";
    const std::string expected = GetACP() == 936 ? std::string(kChineseDisplayName) : "?????? 2.0";
    EXPECT_EQ(ReadMachineRegistryText(machineRegistry(), keyPathOf("Vela(2.0)"), kDisplayNameValue, messages),
              expected);
    EXPECT_TRUE(IsEditionInstalled("Vela(2.0)", machineRegistry(), messages));
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace famenu

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1] == famenu::kListMode)
        return famenu::listRegistryKeys();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
