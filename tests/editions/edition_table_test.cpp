// The seven deliverables and what each carries.
#include "editions/edition_table.h"

#include "welcome/edition_profile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace famenu {
namespace {

struct ExpectedEdition {
    const char* deliverable;
    const char* editionName;
    std::int32_t toolNumber;
    const char* toolNumberText;
};

constexpr ExpectedEdition kExpected[] = {
    {"famenu-repair-10sp", "W7.10SP", 38, "038"}, {"famenu-repair-11a", "W7.11(A)", 39, "039"},
    {"famenu-repair-12", "W7.12", 40, "040"},     {"famenu-repair-vela20", "Vela(2.0)", 41, "041"},
    {"famenu-repair-20sp", "W7.20SP", 42, "042"}, {"famenu-repair-21", "W7.21", 43, "043"},
    {"famenu-repair-30sp", "W7.30SP", 44, "044"},
};

TEST(EditionTable, EveryDeliverableCarriesExactlyItsRow)
{
    ASSERT_EQ(kEditionTable.size(), std::size(kExpected));
    for (std::size_t i = 0; i < kEditionTable.size(); ++i) {
        SCOPED_TRACE(kExpected[i].deliverable);
        EXPECT_EQ(kEditionTable[i].deliverable, kExpected[i].deliverable);
        EXPECT_EQ(kEditionTable[i].editionName, kExpected[i].editionName);
        EXPECT_EQ(kEditionTable[i].toolNumber, kExpected[i].toolNumber);
        EXPECT_EQ(ToolNumberText(kEditionTable[i].toolNumber), kExpected[i].toolNumberText);
    }
}

TEST(EditionTable, VelaNameUsesAsciiParentheses)
{
    EXPECT_EQ(kEditionTable[3].editionName.size(), 9u);
}

TEST(ToolNumberText, KeepsTheLastThreeDigits)
{
    const std::pair<std::int32_t, const char*> cases[] = {{38, "038"}, {5, "005"}, {0, "000"}, {1234, "234"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(ToolNumberText(number), text) << number;
}

TEST(EditionProfile, EmptyUntilLoadedThenThisBuildsRow)
{
    EditionProfile profile;
    EXPECT_EQ(profile.editionName, "");
    EXPECT_EQ(profile.toolNumber, 0);
    LoadEditionProfile(profile);
    EXPECT_EQ(profile.editionName, "W7.10SP");
    EXPECT_EQ(profile.toolNumber, 38);
    LoadEditionProfile(profile);
    EXPECT_EQ(profile.toolNumber, 38);
}

TEST(VersionResource, GeneratedForTheBuildWithItsNames)
{
    std::ifstream file(std::string(FAMENU_VERSION_RC_DIR) + "/famenu-repair-vela20.rc");
    ASSERT_TRUE(file) << "version resource not generated";
    std::stringstream text;
    text << file.rdbuf();
    const std::string rc = text.str();
    for (const char* expected : {
             "FILEVERSION 1,0,0,0",
             "PRODUCTVERSION 1,0,0,0",
             "BLOCK \"080404B0\"",
             "VALUE \"ProductName\", \"固定资产菜单修复工具\"",
             "VALUE \"FileVersion\", \"1.00\"",
             "VALUE \"ProductVersion\", \"1.00\"",
             "VALUE \"InternalName\", \"famenu-repair-vela20\"",
             "VALUE \"OriginalFilename\", \"famenu-repair-vela20.exe\"",
             "VALUE \"Translation\", 0x0804, 0x04B0",
         }) {
        EXPECT_NE(rc.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
}  // namespace famenu
