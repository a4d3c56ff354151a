// The installed-edition gate over a fake registry: which keys each edition name reads, in which
// order, and how the 128-character buffer turns into a DisplayName.
#include "welcome/edition_installed.h"

#include "editions/edition_table.h"
#include "fake_machine_registry.h"
#include "support/scripted_messages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace famenu {
namespace {

using testing::FakeMachineRegistry;
using testing::ScriptedMessages;

const std::string kBareUninstallKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";
const std::string kNoNulMessage = "6:无效的过程调用或参数";

// Code numbers 1-9; 0 stands for no code (the uninstall key itself).
std::string keyOfCode(int code)
{
    return code == 0 ? kBareUninstallKey
                     : kBareUninstallKey +
                           std::string(deployment::kProductCodes.at(static_cast<std::size_t>(code - 1)));
}

std::string displayName(std::string_view text)
{
    return std::string(text) + '\0';
}

struct EditionCase {
    const char* name;
    std::vector<int> codesInReadOrder;
};

void PrintTo(const EditionCase& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class EditionGate : public ::testing::TestWithParam<EditionCase> {
protected:
    std::vector<std::string> expectedKeys() const
    {
        std::vector<std::string> keys;
        for (const int code : GetParam().codesInReadOrder)
            keys.push_back(keyOfCode(code));
        return keys;
    }

    FakeMachineRegistry registry;
    ScriptedMessages messages;
};

TEST_P(EditionGate, ReadsItsKeysInOrderAndIsNotInstalledWithoutThem)
{
    EXPECT_FALSE(IsEditionInstalled(GetParam().name, registry, messages));
    EXPECT_EQ(registry.openedPaths(), expectedKeys());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(EditionGate, EachOfItsKeysAloneMakesItInstalled)
{
    for (const std::string& key : expectedKeys()) {
        SCOPED_TRACE(key);
        FakeMachineRegistry only;
        only.addKey(key, displayName("W7 suite"));
        EXPECT_TRUE(IsEditionInstalled(GetParam().name, only, messages));
        EXPECT_EQ(only.openedPaths(), expectedKeys());
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(EditionGate, OtherEditionsKeysDoNotMakeItInstalled)
{
    const auto own = expectedKeys();
    for (int code = 0; code <= 9; ++code) {
        if (std::find(own.begin(), own.end(), keyOfCode(code)) == own.end())
            registry.addKey(keyOfCode(code), displayName("another edition"));
    }
    EXPECT_FALSE(IsEditionInstalled(GetParam().name, registry, messages));
}

INSTANTIATE_TEST_SUITE_P(EveryRow, EditionGate,
                         ::testing::Values(EditionCase{"W7.10", {1}}, EditionCase{"W7.10SP", {1}},
                                           EditionCase{"W7.11(A)", {3, 2}}, EditionCase{"W7.11", {2}},
                                           EditionCase{"W7.11A", {3}}, EditionCase{"W7.12", {4}},
                                           EditionCase{"Vela", {5}}, EditionCase{"Vela2.0", {5}},
                                           EditionCase{"Vela(2.0)", {5}}, EditionCase{"W7.20", {6}},
                                           EditionCase{"W7.20SP", {7}}, EditionCase{"W7.21", {8}},
                                           EditionCase{"W7.30SP", {9}}));

// Matching is exact: anything else reads the uninstall key itself.
INSTANTIATE_TEST_SUITE_P(NoRow, EditionGate,
                         ::testing::Values(EditionCase{"w7.12", {0}}, EditionCase{"W7.12 ", {0}},
                                           EditionCase{" W7.12", {0}}, EditionCase{"VELA", {0}},
                                           EditionCase{"W7.11(a)", {0}}, EditionCase{"W7.1", {0}},
                                           EditionCase{"", {0}}));

TEST(EditionGateBuilds, EveryDeliverableNamesARowOfItsOwn)
{
    for (const auto& build : kEditionTable) {
        SCOPED_TRACE(build.deliverable);
        FakeMachineRegistry registry;
        ScriptedMessages messages;
        IsEditionInstalled(build.editionName, registry, messages);
        ASSERT_FALSE(registry.openedPaths().empty());
        EXPECT_NE(registry.openedPaths().front(), kBareUninstallKey);
    }
}

TEST(EditionGateW711A, ReadsBothKeysWhateverTheFirstGives)
{
    struct Case {
        bool w711aKey;
        bool w711Key;
        bool installed;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "W7.11A key " << c.w711aKey << ", W7.11 key " << c.w711Key);
        FakeMachineRegistry registry;
        ScriptedMessages messages;
        if (c.w711aKey)
            registry.addKey(keyOfCode(3), displayName("W7 W7.11A"));
        if (c.w711Key)
            registry.addKey(keyOfCode(2), displayName("W7 W7.11"));
        EXPECT_EQ(IsEditionInstalled("W7.11(A)", registry, messages), c.installed);
        EXPECT_EQ(registry.openedPaths(), (std::vector{keyOfCode(3), keyOfCode(2)}));
    }
}

TEST(EditionGateW711A, ErrorInFirstReadIsShownAndSecondReadStillDecides)
{
    for (const bool w711Key : {true, false}) {
        SCOPED_TRACE(w711Key ? "W7.11 key present" : "W7.11 key missing");
        FakeMachineRegistry registry;
        ScriptedMessages messages;
        registry.addKey(keyOfCode(3), std::string(128, 'X'));  // fills the buffer, no NUL
        if (w711Key)
            registry.addKey(keyOfCode(2), displayName("W7 W7.11"));

        EXPECT_EQ(IsEditionInstalled("W7.11(A)", registry, messages), w711Key);
        EXPECT_EQ(messages.texts(), std::vector{kNoNulMessage});
        std::vector<std::string> expectedCalls{"open " + keyOfCode(3),
                                               "query " + keyOfCode(3) + " DisplayName",
                                               "close " + keyOfCode(3), "open " + keyOfCode(2)};
        if (w711Key) {
            expectedCalls.push_back("query " + keyOfCode(2) + " DisplayName");
            expectedCalls.push_back("close " + keyOfCode(2));
        }
        EXPECT_EQ(registry.calls(), expectedCalls);
    }
}

TEST(EditionGateSharedKeys, EditionsOfOneProductReadTheSameKey)
{
    for (const auto& names : {std::vector<std::string>{"W7.10", "W7.10SP"},
                              std::vector<std::string>{"Vela", "Vela2.0", "Vela(2.0)"}}) {
        FakeMachineRegistry registry;
        ScriptedMessages messages;
        for (const auto& name : names)
            IsEditionInstalled(name, registry, messages);
        const auto opened = registry.openedPaths();
        ASSERT_EQ(opened.size(), names.size());
        EXPECT_EQ(static_cast<std::size_t>(std::count(opened.begin(), opened.end(), opened.front())),
                  names.size());
    }
}

// ---- the buffer ---------------------------------------------------------------------------

struct BufferCase {
    const char* label;
    std::optional<std::string> bytesWritten;  // nullopt: no DisplayName value
    std::string expectedText;
    bool expectMessage;
};

void PrintTo(const BufferCase& c, std::ostream* out)
{
    *out << c.label;
}

class RegistryTextBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(RegistryTextBuffer, GivesTheTextBeforeTheNulOrNothing)
{
    const std::string key = keyOfCode(4);
    FakeMachineRegistry registry;
    ScriptedMessages messages;
    registry.addKey(key, GetParam().bytesWritten);

    EXPECT_EQ(ReadMachineRegistryText(registry, key, "DisplayName", messages), GetParam().expectedText);
    if (GetParam().expectMessage) {
        ASSERT_EQ(messages.texts(), std::vector{kNoNulMessage});
        EXPECT_EQ(messages.shown().front().style, MessageStyle::OkOnly);
        EXPECT_EQ(messages.shown().front().title, kApplicationTitle);
    } else {
        EXPECT_TRUE(messages.shown().empty());
    }
    EXPECT_EQ(registry.calls().back(), "close " + key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTextBuffer,
    ::testing::Values(BufferCase{"text", displayName("W7 W7.12"), "W7 W7.12", false},
                      BufferCase{"empty DisplayName", displayName(""), "", false},
                      BufferCase{"blanks only are text", displayName("   "), "   ", false},
                      BufferCase{"leading blanks kept", displayName("  W7.12"), "  W7.12", false},
                      BufferCase{"trailing blanks kept", displayName("W7.12  "), "W7.12  ", false},
                      BufferCase{"decoded from ANSI", displayName("Caf\xe9"), "Caf\xc3\xa9", false},
                      BufferCase{"127 characters fill the buffer", displayName(std::string(127, 'F')),
                                 std::string(127, 'F'), false},
                      BufferCase{"too long leaves the blanks", displayName(std::string(128, 'L')), "", false},
                      BufferCase{"zero-length value leaves the blanks", std::string(), "", false},
                      BufferCase{"no DisplayName value", std::nullopt, "", false},
                      BufferCase{"full buffer without NUL", std::string(128, 'X'), "", true},
                      BufferCase{"text without NUL", std::string("W7"), "", true}));

TEST(RegistryText, MissingKeyGivesNothingAndClosesNothing)
{
    FakeMachineRegistry registry;
    ScriptedMessages messages;
    EXPECT_EQ(ReadMachineRegistryText(registry, keyOfCode(4), "DisplayName", messages), "");
    EXPECT_EQ(registry.calls(), std::vector{"open " + keyOfCode(4)});
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace famenu
