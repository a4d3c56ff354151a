// The Wine registry file parser and the code-page conversions, as pure functions.
#include "registry/wine_registry_file.h"

#include "registry/wine_code_page.h"
#include "wine_test_environment.h"

#include <gtest/gtest.h>

namespace famenu::wine {
namespace {

using testing::readFixture;

// parseRegistryFile accepts this as an opening; the rejected cases below show that an empty text,
// a REGEDIT4 line or Version 1 are refused.
const std::string kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

// Reads a value's bytes as little-endian UTF-16 units, so bytes 41,00,42,00 give u"AB"; an odd
// last byte has no partner and is dropped by the i + 1 bound.
std::u16string units(const RegistryValue& value)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    return units;
}

// A file holding one key "K" with the given value line.
std::optional<RegistryValue> parseOneValue(const std::string& valueLine, std::u16string_view name)
{
    // Builds a whole file around the one line: the header, key K with a number after its bracket,
    // then the value line.
    const auto hive = parseRegistryFile(kHeader + "[K] 1\n" + valueLine + "\n");
    if (!hive)
        return std::nullopt;
    // A failed parse, a missing key and a missing value all give nullopt, so the caller's single
    // ASSERT_TRUE covers all three.
    const RegistryKey* key = hive->findKey(u"K");
    const RegistryValue* value = key ? key->findValue(name) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

struct StringCase {
    const char* data;         // as written after "V"=
    std::u16string expected;  // the stored units, terminating NUL included
};

TEST(WineRegistryFile, DecodesWineStringEscapes)
{
    // Quoted strings always store a final NUL. \x takes up to four hex digits (\x00e9a is é then
    // a), and octal takes up to three (\0017 is unit 1 then 7). \e is 0x1b, surrogate escapes stay
    // two units, and \x with no digit keeps the x.
    const StringCase cases[] = {
        {R"("Example App 1.0")", u"Example App 1.0" + std::u16string(1, u'\0')},
        {R"("")", std::u16string(1, u'\0')},
        {R"("He said \"hi\" C:\\Path\\x\\ end")",
         std::u16string(u"He said \"hi\" C:\\Path\\x\\ end") + u'\0'},
        {R"("Caf\xe9 \xfc")", std::u16string(u"Caf\u00e9 \u00fc") + u'\0'},
        {R"("\xe9g \x00e9a \x00e91")", std::u16string(u"\u00e9g \u00e9a \u00e91") + u'\0'},
        {R"("\x793a\x4f8b 2.0")", std::u16string(u"\u793a\u4f8b 2.0") + u'\0'},
        {R"("\xd83d\xde00x")", std::u16string(u"\U0001F600x") + u'\0'},
        {R"("a\nb\1c\0017d\ee\rf\\")", std::u16string(u"a\nb\x01"
                                                      u"c\x01"
                                                      u"7d\x1b"
                                                      u"e\rf\\") +
                                           u'\0'},
        {R"("5\0376")", std::u16string(u"5\x1f"
                                       u"6") +
                            u'\0'},
        {R"("\a\b\t\v\f")", std::u16string(u"\a\b\t\v\f") + u'\0'},
        {R"("[x]=y;#z")", std::u16string(u"[x]=y;#z") + u'\0'},
        {R"("\x")", std::u16string(u"x") + u'\0'},
        {R"(str(7):"a\0b\0")", std::u16string(u"a\0b\0\0", 5)},
        {R"(hex(1):41,00,\)"
         "\n"
         R"(  42,00,00,00)",
         std::u16string(u"AB\0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto value = parseOneValue(std::string("\"V\"=") + c.data, u"V");
        ASSERT_TRUE(value);
        // The str(7) case keeps its escaped NULs and adds a terminator, five units in all; the
        // hex(1) list continues past the trailing backslash onto the next line.
        EXPECT_EQ(units(*value), c.expected);
    }
}

TEST(WineRegistryFile, ReadsEveryValueType)
{
    struct Case {
        const char* line;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    // Untyped hex: is type 3, and dword: is type 4 stored little-endian (00001000 gives
    // 00,10,00,00). The type in hex(b) is read as hex, an empty list stores no bytes, and str(2)
    // and plain quotes store UTF-16 with a terminator.
    const Case cases[] = {
        {R"("V"=hex:00,ff,10)", 3, {0x00, 0xFF, 0x10}},
        {R"("V"=dword:00001000)", 4, {0x00, 0x10, 0x00, 0x00}},
        {R"("V"=hex(b):88,77,66,55,44,33,22,11)", 0xB, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {R"("V"=hex(1):)", 1, {}},
        {R"("V"=str(2):"%A%")", 2, {'%', 0, 'A', 0, '%', 0, 0, 0}},
        {R"("V"="")", 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The lines write V but the lookup asks for v, so value names match regardless of case.
        const auto value = parseOneValue(c.line, u"v");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
    // @ writes the default value, which is found under the empty name.
    const auto defaultValue = parseOneValue(R"(@="default text")", u"");
    ASSERT_TRUE(defaultValue);
    EXPECT_EQ(units(*defaultValue), std::u16string(u"default text") + u'\0');
}

TEST(WineRegistryFile, FindsEscapedKeyAndValueNamesInAnyCase)
{
    const auto hive = parseRegistryFile(readFixture("escapes.reg"));
    ASSERT_TRUE(hive);
    const std::u16string uninstall = u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";
    // Key names match in either case, é and É alike, and brackets, quotes and = survive the file's
    // escaping; the upper-case prefix with its trailing separator resolves too.
    for (const std::u16string name : {u"odd]name[x", u"ODD]NAME[X", u"q\"k=1", u"Caf\u00e9 \u793a\u4f8b",
                                      u"CAF\u00c9 \u793a\u4f8b", u"linked"}) {
        EXPECT_NE(hive->findKey(uninstall + name), nullptr);
    }
    const RegistryKey* cafe = hive->findKey(uninstall + u"caf\u00e9 \u793a\u4f8b");
    ASSERT_NE(cafe, nullptr);
    EXPECT_NE(cafe->findValue(u"N\u00c4ME"), nullptr);
    const RegistryKey* odd = hive->findKey(uninstall + u"odd]name[x");
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(odd->findValue(u"v[1]="), nullptr);
    // Brackets, =, ; and # inside the quotes are kept as text, not read as syntax.
    EXPECT_EQ(units(*odd->findValue(u"v[1]=")), std::u16string(u"[x]=y;#z") + u'\0');
}

TEST(WineRegistryFile, KeysAboveAWrittenKeyExistAndPathsIgnoreExtraSeparators)
{
    // Only the deepest key is written, with doubled backslashes as separators, yet each level
    // above it becomes a key of its own.
    const auto hive = parseRegistryFile(kHeader + "[Software\\\\Wow6432Node\\\\Example] 1\n\"V\"=\"x\"\n");
    ASSERT_TRUE(hive);
    EXPECT_NE(hive->findKey(u"Software"), nullptr);
    EXPECT_NE(hive->findKey(u"SOFTWARE\\WOW6432NODE"), nullptr);
    EXPECT_NE(hive->findKey(u"software\\wow6432node\\example\\"), nullptr);
    // An empty element from a doubled separator is skipped, but a real level cannot be: Example
    // exists only under Wow6432Node.
    EXPECT_NE(hive->findKey(u"Software\\\\Wow6432Node\\Example"), nullptr);
    EXPECT_EQ(hive->findKey(u"Software\\Example"), nullptr);
    EXPECT_EQ(hive->findKey(u"Software\\Wow6432Node\\Example\\Missing"), nullptr);
}

TEST(WineRegistryFile, ReadsTheArchLine)
{
    EXPECT_EQ(parseRegistryFile(readFixture("wine8_win64.reg"))->arch, HiveArch::Win64);
    EXPECT_EQ(parseRegistryFile(readFixture("wine_win32.reg"))->arch, HiveArch::Win32);
    EXPECT_EQ(parseRegistryFile(readFixture("escapes.reg"))->arch, HiveArch::Unspecified);
}

TEST(WineRegistryFile, AcceptsHeaderOnlyAndCrLfLines)
{
    // A header with no keys is a valid, empty hive.
    EXPECT_TRUE(parseRegistryFile("WINE REGISTRY Version 2\n"));
    const auto hive = parseRegistryFile("WINE REGISTRY Version 2\r\n\r\n[K] 1\r\n\"V\"=\"x\"\r\n");
    ASSERT_TRUE(hive);
    ASSERT_NE(hive->findKey(u"K"), nullptr);
    EXPECT_NE(hive->findKey(u"K")->findValue(u"V"), nullptr);
}

TEST(WineRegistryFile, RejectsDamagedFiles)
{
    // Each text is refused as a whole: a wrong header, a value before any key, an unclosed bracket
    // or quote, or a backslash at the end of the text. So are text after a value, a bad hex digit,
    // a three-digit byte, a trailing comma or continuation, a non-hex type and a nine-digit dword.
    // An unknown prefix, a name without =, an unknown line and a truncated file fail as well.
    const std::string cases[] = {
        "",
        "REGEDIT4\n\n[K]\n\"V\"=\"x\"\n",
        "WINE REGISTRY Version 1\n",
        kHeader + "\"V\"=\"value before any key\"\n",
        kHeader + "[K\\\\unterminated 1\n",
        kHeader + "[K] 1\n\"V\"=\"unterminated\n",
        kHeader + "[K] 1\n\"V\"=\"ends in a backslash\\",
        kHeader + "[K] 1\n\"V\"=\"x\" trailing\n",
        kHeader + "[K] 1\n\"V\"=hex:0g\n",
        kHeader + "[K] 1\n\"V\"=hex:100\n",
        kHeader + "[K] 1\n\"V\"=hex:00,\n",
        kHeader + "[K] 1\n\"V\"=hex:00,\\\n",
        kHeader + "[K] 1\n\"V\"=hex(zz):00\n",
        kHeader + "[K] 1\n\"V\"=dword:123456789\n",
        kHeader + "[K] 1\n\"V\"=qword:1\n",
        kHeader + "[K] 1\n\"V\"\n",
        kHeader + "[K] 1\ngarbage\n",
        readFixture("damaged_truncated.reg"),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseRegistryFile(text));
    }
}

TEST(WineRegistryFile, HoldsKeysUpToWindowsLimitsAndRejectsFilesBeyondThem)
{
    struct Case {
        const char* label;
        std::size_t depth;       // levels of the key, each "K" but the deepest
        std::size_t nameLength;  // characters of the deepest name, each 示
        bool parses;
    };
    const Case cases[] = {
        {"512 levels", kMaxKeyDepth, 1, true},
        {"513 levels", kMaxKeyDepth + 1, 1, false},
        {"a name of 255 characters", 2, kMaxKeyNameLength, true},
        {"a name of 256 characters", 2, kMaxKeyNameLength + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string written;  // the path as the file writes it, with escaped separators
        std::u16string path;
        // Builds depth - 1 levels of K, then the deepest name: a depth of 2 gives K and then the
        // name.
        for (std::size_t level = 1; level < c.depth; ++level) {
            // The file separates levels with a doubled backslash, the lookup path with a single
            // one.
            written += "K\\\\";
            path += u"K\\";
        }
        for (std::size_t i = 0; i < c.nameLength; ++i) {
            // Each character is written as the escape \x793a, six file bytes, so the limit counts
            // decoded characters: 255 of them take 1530 bytes.
            written += "\\x793a";
            path += u'\u793a';
        }

        const auto hive = parseRegistryFile(kHeader + "[" + written + "] 1\n\"V\"=\"x\"\n");

        EXPECT_EQ(hive.has_value(), c.parses);
        if (!hive || !c.parses)
            continue;
        ASSERT_NE(hive->findKey(path), nullptr);
        EXPECT_NE(hive->findKey(path)->findValue(u"V"), nullptr);
        // Every level is held once, plus the root: a depth of 512 gives 513 keys, and the name
        // cases give 3.
        EXPECT_EQ(hive->keys().size(), c.depth + 1) << "each level once, and the root";
    }
}

TEST(WineRegistryFile, HoldsUpToItsNumberOfKeysAndRejectsAFileThatAsksForMore)
{
    // One key a line under the root: with the root, exactly the most a hive may hold.
    std::string text = kHeader;
    // The count starts from 1, so kMaxKeys - 1 lines plus the root make exactly kMaxKeys; bracket
    // lines with no number after them parse too.
    for (std::size_t key = 1; key < kMaxKeys; ++key)
        text += "[K" + std::to_string(key) + "]\n";
    const auto full = parseRegistryFile(text);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->keys().size(), kMaxKeys);
    EXPECT_NE(full->findKey(u"K1"), nullptr);

    EXPECT_FALSE(parseRegistryFile(text + "[One\\more]\n").has_value()) << "a new key beyond the count";
    EXPECT_TRUE(parseRegistryFile(text + "[K1]\n\"V\"=\"x\"\n").has_value()) << "an existing key adds none";
}

TEST(WineCodePages, ConvertAsWineDoesForEachCodePage)
{
    struct Case {
        std::u16string text;
        AnsiCodePage codePage;
        std::string ansi;
        std::string utf8Back;
    };
    const Case cases[] = {
        {u"Caf\u00e9 \u00fc", AnsiCodePage::Cp1252, "Caf\xe9 \xfc", "Café ü"},
        {u"\u20ac\u0178", AnsiCodePage::Cp1252, "\x80\x9f", "€Ÿ"},
        {u"\u793a\u4f8b 2.0", AnsiCodePage::Cp1252, "?? 2.0", "?? 2.0"},
        {u"\U0001F600x", AnsiCodePage::Cp1252, "??x", "??x"},
        {u"\u793a\u4f8b\u5e94\u7528\u7a0b\u5e8f 2.0", AnsiCodePage::Cp936,
         "\xca\xbe\xc0\xfd\xd3\xa6\xd3\xc3\xb3\xcc\xd0\xf2 2.0", "示例应用程序 2.0"},
        {u"\U0001F600x", AnsiCodePage::Cp936, "??x", "??x"},
        {std::u16string(u"a\xd800"
                        u"b"),
         AnsiCodePage::Cp936, "a?b", "a?b"},
        {std::u16string(u"a\0b", 3), AnsiCodePage::Cp936, std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ansi);
        const std::string ansi = utf16ToAnsi(c.text, c.codePage);
        EXPECT_EQ(ansi, c.ansi);
        EXPECT_EQ(ansiToUtf8(ansi, c.codePage), c.utf8Back);
    }
    // A byte that starts no valid code page 936 character, \xff here, also reads as ?.
    EXPECT_EQ(ansiToUtf8("a\xff"
                         "b",
                         AnsiCodePage::Cp936),
              "a?b");
}

TEST(WineCodePages, FollowTheUnixLocaleVariablesInOrder)
{
    using testing::ScopedEnvironmentVariable;
    struct Case {
        std::optional<std::string> lcAll, lcCtype, lang;
        AnsiCodePage expected;
    };
    // LC_ALL is read before LC_CTYPE and LC_CTYPE before LANG, and an empty value counts as unset.
    // zh_CN maps to 936 in either encoding, while no variable, C and de_DE give 1252.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, AnsiCodePage::Cp1252},
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", AnsiCodePage::Cp936},
        {std::nullopt, "zh_CN.GBK", "C.UTF-8", AnsiCodePage::Cp936},
        {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", AnsiCodePage::Cp1252},
        {"", "", "zh_CN.UTF-8", AnsiCodePage::Cp936},
        {"de_DE.UTF-8", std::nullopt, std::nullopt, AnsiCodePage::Cp1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcAll.value_or("-") + " " + c.lcCtype.value_or("-") + " " + c.lang.value_or("-"));
        // All three variables are set or unset in each pass so nothing carries over, and their
        // previous values return when the pass ends.
        ScopedEnvironmentVariable lcAll("LC_ALL", c.lcAll);
        ScopedEnvironmentVariable lcCtype("LC_CTYPE", c.lcCtype);
        ScopedEnvironmentVariable lang("LANG", c.lang);
        EXPECT_EQ(ansiCodePageOfLocale(), c.expected);
    }
}

}  // namespace
}  // namespace famenu::wine
