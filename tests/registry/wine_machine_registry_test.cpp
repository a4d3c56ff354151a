// The Linux backend over small system.reg files in a temporary prefix: what the tool's reads
// give, as the Windows build would see them under Wine.
#include "registry/registry_wine.h"
#include "support/scripted_messages.h"
#include "welcome/edition_installed.h"
#include "wine_test_environment.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace famenu::wine {
namespace {

using testing::FakeWinePrefix;
using testing::fixturePath;
using testing::readFixture;
using testing::ScopedEnvironmentVariable;
using testing::ScopedLocale;
using testing::ScriptedMessages;
using testing::TemporaryDirectory;

const std::string kUninstall(kUninstallKeyPath);

struct TextCase {
    const char* label;
    std::string keyPath;
    const char* valueName;
    const char* locale;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.label;
}

class WineRegistryText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WineRegistryText, ReadsWhatTheWindowsBuildWouldRead)
{
    FakeWinePrefix prefix;
    prefix.copySystemRegFrom(fixturePath("wine8_win64.reg"));
    ScopedLocale locale(GetParam().locale);
    WineMachineRegistry registry;
    ScriptedMessages messages;

    EXPECT_EQ(ReadMachineRegistryText(registry, GetParam().keyPath, GetParam().valueName, messages),
              GetParam().expected);
    EXPECT_TRUE(messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Win64Prefix, WineRegistryText,
    ::testing::Values(
        TextCase{"found in the 32-bit view", kUninstall + "{11111111-2222-3333-4444-555555555555}",
                 "DisplayName", "C.UTF-8", "Example App 1.0"},
        TextCase{
            "key and value names in any case",
            "software\\microsoft\\windows\\currentversion\\uninstall\\{11111111-2222-3333-4444-555555555555}",
            "DISPLAYNAME", "C.UTF-8", "Example App 1.0"},
        TextCase{"key stored in lower case", kUninstall + "{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}",
                 "DisplayName", "C.UTF-8", "Stored in lower case"},
        TextCase{
            "path already naming Wow6432Node",
            "SOFTWARE\\Wow6432Node\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\{11111111-2222-3333-4444-555555555555}",
            "DisplayName", "C.UTF-8", "Example App 1.0"},
        TextCase{"64-bit view only: not seen", kUninstall + "{AAAAAAAA-0000-0000-0000-000000000064}",
                 "DisplayName", "C.UTF-8", ""},
        TextCase{"Chinese under zh_CN", kUninstall + "{11111111-2222-3333-4444-555555555556}", "DisplayName",
                 "zh_CN.UTF-8", "示例应用程序 2.0"},
        TextCase{"Chinese under C", kUninstall + "{11111111-2222-3333-4444-555555555556}", "DisplayName", "C",
                 "?????? 2.0"},
        TextCase{"Latin-1 under C", kUninstall + "{11111111-2222-3333-4444-555555555555}", "Latin1", "C",
                 "Café ü"},
        TextCase{"empty DisplayName", kUninstall + "{11111111-2222-3333-4444-555555555557}", "DisplayName",
                 "C.UTF-8", ""},
        TextCase{"blanks only", kUninstall + "{11111111-2222-3333-4444-555555555558}", "DisplayName",
                 "C.UTF-8", "   "},
        TextCase{"zero-length REG_SZ", kUninstall + "{11111111-2222-3333-4444-555555555559}", "DisplayName",
                 "C.UTF-8", ""},
        TextCase{"128 characters do not fit", kUninstall + "{11111111-2222-3333-4444-55555555555A}",
                 "DisplayName", "C.UTF-8", ""},
        TextCase{"127 characters fit", kUninstall + "{11111111-2222-3333-4444-55555555555B}", "DisplayName",
                 "C.UTF-8", std::string(127, 'F')},
        TextCase{"leading blanks kept", kUninstall + "{11111111-2222-3333-4444-55555555555C}", "DisplayName",
                 "C.UTF-8", "  Leading blanks"},
        TextCase{"missing value", kUninstall + "{11111111-2222-3333-4444-555555555555}", "NoSuchValue",
                 "C.UTF-8", ""},
        TextCase{"missing key", kUninstall + "{99999999-0000-0000-0000-000000000000}", "DisplayName",
                 "C.UTF-8", ""}));

// The bytes RegQueryValueExA leaves in a 128-byte buffer of blanks.
struct RawQuery {
    long status = -1;
    unsigned long type = kRegSz;
    unsigned long size = 128;
    std::string buffer = std::string(128, ' ');
};

RawQuery query(MachineRegistry& registry, const std::string& keyPath, const char* valueName)
{
    RawQuery result;
    KeyHandle key = 0;
    if (registry.openKey(keyPath, key) != kRegistrySuccess)
        return result;
    result.status = registry.queryValue(key, valueName, result.type,
                                        reinterpret_cast<unsigned char*>(result.buffer.data()), result.size);
    registry.closeKey(key);
    return result;
}

TEST(WineMachineRegistry, QueriesLikeRegQueryValueExA)
{
    FakeWinePrefix prefix;
    prefix.copySystemRegFrom(fixturePath("wine8_win64.reg"));
    WineMachineRegistry registry;
    const std::string blanks(128, ' ');
    {
        ScopedLocale locale("zh_CN.UTF-8");
        const auto chinese =
            query(registry, kUninstall + "{11111111-2222-3333-4444-555555555556}", "DisplayName");
        EXPECT_EQ(chinese.status, kRegistrySuccess);
        EXPECT_EQ(chinese.size, 17u);
        EXPECT_EQ(chinese.buffer, std::string("\xca\xbe\xc0\xfd\xd3\xa6\xd3\xc3\xb3\xcc\xd0\xf2 2.0", 16) +
                                      '\0' + std::string(111, ' '));
    }
    ScopedLocale locale("C.UTF-8");
    const auto zeroLength =
        query(registry, kUninstall + "{11111111-2222-3333-4444-555555555559}", "DisplayName");
    EXPECT_EQ(zeroLength.status, kRegistrySuccess);
    EXPECT_EQ(zeroLength.type, kRegSz);
    EXPECT_EQ(zeroLength.size, 0u);
    EXPECT_EQ(zeroLength.buffer, blanks);

    const auto tooLong =
        query(registry, kUninstall + "{11111111-2222-3333-4444-55555555555A}", "DisplayName");
    EXPECT_EQ(tooLong.status, kRegistryMoreData);
    EXPECT_EQ(tooLong.size, 129u);
    EXPECT_EQ(tooLong.buffer, blanks);

    const auto missing =
        query(registry, kUninstall + "{11111111-2222-3333-4444-555555555555}", "NoSuchValue");
    EXPECT_EQ(missing.status, kRegistryFileNotFound);
    EXPECT_EQ(missing.buffer, blanks);

    const auto expandable =
        query(registry, kUninstall + "{11111111-2222-3333-4444-555555555555}", "InstallLocation");
    EXPECT_EQ(expandable.status, kRegistrySuccess);
    EXPECT_EQ(expandable.type, 2u);
    EXPECT_EQ(expandable.buffer.substr(0, 24), std::string("%ProgramFiles%\\Example") + '\0' + ' ');

    const auto dword =
        query(registry, kUninstall + "{11111111-2222-3333-4444-555555555555}", "EstimatedSize");
    EXPECT_EQ(dword.type, 4u);
    EXPECT_EQ(dword.size, 4u);
    EXPECT_EQ(dword.buffer.substr(0, 4), std::string("\x00\x10\x00\x00", 4));
}

TEST(WineMachineRegistry, Win32PrefixReadsThePlainPath)
{
    FakeWinePrefix prefix;
    prefix.copySystemRegFrom(fixturePath("wine_win32.reg"));
    WineMachineRegistry registry;
    ScriptedMessages messages;
    EXPECT_EQ(ReadMachineRegistryText(registry, kUninstall + "{CCCCCCCC-0000-0000-0000-000000000032}",
                                      "DisplayName", messages),
              "Plain view");
    EXPECT_EQ(ReadMachineRegistryText(registry, kUninstall + "{DDDDDDDD-0000-0000-0000-000000000032}",
                                      "DisplayName", messages),
              "");
}

TEST(WineMachineRegistry, NoArchLineReadsThePlainPath)
{
    FakeWinePrefix prefix;
    prefix.copySystemRegFrom(fixturePath("escapes.reg"));
    ScopedLocale locale("C.UTF-8");
    WineMachineRegistry registry;
    ScriptedMessages messages;
    EXPECT_EQ(ReadMachineRegistryText(registry, kUninstall + "odd]name[x", "DisplayName", messages), "odd");
    EXPECT_EQ(ReadMachineRegistryText(registry, kUninstall + "q\"k=1", "Wrapped", messages),
              "W7 wrapped value");
}

TEST(WineMachineRegistry, NoUsableHiveMeansNoKeyAndNoMessage)
{
    struct Case {
        const char* label;
        std::optional<std::string> systemReg;  // nullopt: the prefix has none
    };
    for (const Case& c :
         {Case{"missing file", std::nullopt}, Case{"damaged file", readFixture("damaged_truncated.reg")},
          Case{"empty file", ""}}) {
        SCOPED_TRACE(c.label);
        FakeWinePrefix prefix;
        if (c.systemReg)
            prefix.writeSystemReg(*c.systemReg);
        WineMachineRegistry registry;
        ScriptedMessages messages;
        KeyHandle key = 0;
        EXPECT_EQ(registry.openKey(kUninstall + "{11111111-2222-3333-4444-555555555555}", key),
                  kRegistryFileNotFound);
        EXPECT_FALSE(IsEditionInstalled("W7.12", registry, messages));
        EXPECT_TRUE(messages.shown().empty());
    }
}

// Only what a regular file of a hive's size holds is read: a pipe in its place would block
// the gate, and a huge file would be read whole.
TEST(WineMachineRegistry, ReadsARegularFileWithinTheSizeLimitOnly)
{
    const std::string hive = readFixture("wine8_win64.reg");
    const auto hiveOfSize = [&](std::uintmax_t size) {
        return [&hive, size](const std::filesystem::path& systemReg) {
            // Blank lines fill it up to the size; the parser skips them.
            std::ofstream(systemReg, std::ios::binary) << hive << std::string(size - hive.size(), '\n');
        };
    };
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        bool read;
    };
    const Case cases[] = {
        {"a link to a regular file",
         [](const std::filesystem::path& systemReg) {
             std::filesystem::create_symlink(fixturePath("wine8_win64.reg"), systemReg);
         },
         true},
        {"a file at the size limit", hiveOfSize(kMaxHiveFileBytes), true},
        {"a file one byte over it", hiveOfSize(kMaxHiveFileBytes + 1), false},
        {"a directory",
         [](const std::filesystem::path& systemReg) { std::filesystem::create_directory(systemReg); }, false},
        {"a pipe",
         [](const std::filesystem::path& systemReg) { ASSERT_EQ(::mkfifo(systemReg.c_str(), 0600), 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeWinePrefix prefix;
        c.make(prefix.path() / "system.reg");
        WineMachineRegistry registry;
        KeyHandle key = 0;
        EXPECT_EQ(registry.openKey(kUninstall + "{11111111-2222-3333-4444-555555555555}", key),
                  c.read ? kRegistrySuccess : kRegistryFileNotFound);
    }
}

TEST(WineMachineRegistry, PrefixDirectoryThatDoesNotExist)
{
    ScopedEnvironmentVariable winePrefix("WINEPREFIX", "/nonexistent/famenu-no-prefix");
    WineMachineRegistry registry;
    KeyHandle key = 0;
    EXPECT_EQ(registry.openKey(kUninstall, key), kRegistryFileNotFound);
}

TEST(WineMachineRegistry, WithoutWineprefixReadsHomeDotWine)
{
    TemporaryDirectory home;
    std::filesystem::create_directory(home.path() / ".wine");
    std::filesystem::copy_file(fixturePath("wine8_win64.reg"), home.path() / ".wine" / "system.reg");
    ScopedEnvironmentVariable winePrefix("WINEPREFIX", std::nullopt);
    ScopedEnvironmentVariable homeVariable("HOME", home.path().string());
    WineMachineRegistry registry;
    ScriptedMessages messages;
    EXPECT_EQ(ReadMachineRegistryText(registry, kUninstall + "{11111111-2222-3333-4444-555555555555}",
                                      "DisplayName", messages),
              "Example App 1.0");
}

TEST(WineMachineRegistry, ReadsTheFileAgainOnEveryOpen)
{
    FakeWinePrefix prefix;
    prefix.writeSystemReg("WINE REGISTRY Version 2\n\n#arch=win64\n");
    WineMachineRegistry registry;
    KeyHandle key = 0;
    const std::string path = kUninstall + "{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(registry.openKey(path, key), kRegistryFileNotFound);

    prefix.copySystemRegFrom(fixturePath("wine8_win64.reg"));
    ASSERT_EQ(registry.openKey(path, key), kRegistrySuccess);
    prefix.writeSystemReg("");  // an open key keeps what it had
    unsigned long type = 0;
    std::array<unsigned char, 128> buffer{};
    unsigned long size = buffer.size();
    EXPECT_EQ(registry.queryValue(key, "DisplayName", type, buffer.data(), size), kRegistrySuccess);
    registry.closeKey(key);
    EXPECT_EQ(registry.queryValue(key, "DisplayName", type, buffer.data(), size), kRegistryInvalidHandle);
}

}  // namespace
}  // namespace famenu::wine
