// UTF-8 and UTF-16 both ways, malformed input included, and trimming: one row per case.
#include "text/trim.h"
#include "text/utf8.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace famenu::text {
namespace {

// A failing row is named by its name rather than dumped as bytes.
template <typename Case>
requires requires(const Case& c)
{
    // The constraint keeps this overload to types that have a name member, so it only catches the
    // case structs below.
    c.name;
}
// GoogleTest looks for PrintTo by argument-dependent lookup in the parameter's namespace, so it
// uses this overload for every case here, in failure messages and parameter dumps alike.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// One row serves both conversions. utf16 is what the replacing conversion must give, and valid
// says whether the exact one returns a value at all.
struct FromUtf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;  // malformed sequences replaced
    bool valid;            // whether the exact conversion accepts it
};

class FromUtf8 : public ::testing::TestWithParam<FromUtf8Case> {};

TEST_P(FromUtf8, ReplacesEachMalformedSequenceOnceAndRejectsItWhenExact)
{
    const auto& c = GetParam();
    // The replacing conversion always yields a string; the exact one gives an empty optional as
    // soon as any sequence is malformed.
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    const auto exact = utf8ToUtf16IfValid(c.utf8);
    EXPECT_EQ(exact.has_value(), c.valid);
    // The dereference is guarded by exact as well, so a row whose has_value check already failed
    // does not also dereference an empty optional.
    if (c.valid && exact) {
        EXPECT_EQ(*exact, c.utf16);
    }
}

// However many bytes a bad sequence spans, it gives one replacement unit: CutShortInTheMiddle
// turns two bytes into one and still keeps the following z, and OverlongFourBytes turns four bytes
// into one. ByteThatCannotLead gives two, one for each bad byte. EmbeddedNul is built with an
// explicit length so the nul is not taken as the end of the literal.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FromUtf8,
    ::testing::Values(FromUtf8Case{"Empty", "", u"", true}, FromUtf8Case{"Ascii", "abc", u"abc", true},
                      FromUtf8Case{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
                      FromUtf8Case{"TwoAndThreeBytes", "é演示", u"é演示", true},
                      FromUtf8Case{"BeyondTheBasicPlaneAsAPair", "😀x", u"\xD83D\xDE00x", true},
                      FromUtf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", true},
                      FromUtf8Case{"CutShortInTheMiddle", "a\xE4\xB8z", u"a\xFFFDz", false},
                      FromUtf8Case{"CutShortAtTheEnd", "a\xE4\xB8", u"a\xFFFD", false},
                      FromUtf8Case{"StrayContinuationByte", "\x80z", u"\xFFFDz", false},
                      FromUtf8Case{"ByteThatCannotLead", "\xF8z\xFF", u"\xFFFDz\xFFFD", false},
                      FromUtf8Case{"OverlongTwoBytes", "\xC0\xAFx", u"\xFFFDx", false},
                      FromUtf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", u"\xFFFD", false},
                      FromUtf8Case{"OverlongFourBytes", "\xF0\x80\x80\xAF", u"\xFFFD", false},
                      FromUtf8Case{"EncodedSurrogate", "\xED\xA0\x80z", u"\xFFFDz", false},
                      FromUtf8Case{"BeyondU10FFFF", "\xF4\x90\x80\x80", u"\xFFFD", false}),
    [](const auto& row) { return std::string(row.param.name); });

struct ToUtf8Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

class ToUtf8 : public ::testing::TestWithParam<ToUtf8Case> {};

// Only a high unit followed by a low one forms a pair. Each unpaired unit becomes one three-byte
// replacement, so PairInTheWrongOrder gives two.
TEST_P(ToUtf8, JoinsPairsAndReplacesUnpairedSurrogates)
{
    EXPECT_EQ(utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Units, ToUtf8,
                         ::testing::Values(ToUtf8Case{"Chinese", u"演示科技有限公司", "演示科技有限公司"},
                                           ToUtf8Case{"Pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
                                           ToUtf8Case{"LoneHigh", u"\xD800x", "\xEF\xBF\xBDx"},
                                           ToUtf8Case{"LoneLow", u"x\xDC00", "x\xEF\xBF\xBD"},
                                           ToUtf8Case{"HighAtTheEnd", u"x\xDBFF", "x\xEF\xBF\xBD"},
                                           ToUtf8Case{"PairInTheWrongOrder", u"\xDC00\xD800",
                                                      "\xEF\xBF\xBD\xEF\xBF\xBD"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct EncodeCase {
    const char* name;
    char32_t codePoint;
    std::string utf8;
};

class AppendUtf8 : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(AppendUtf8, UsesTheShortestFormAtEachBoundary)
{
    // Starting from "<" checks that appendUtf8 appends and leaves the text already there in place.
    std::string out = "<";
    appendUtf8(out, GetParam().codePoint);
    EXPECT_EQ(out, "<" + GetParam().utf8);
}

// The first and last code point of each encoded length, from one to four bytes. Nul is built with
// std::string(1, '\0') because a "\0" literal would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(Boundaries, AppendUtf8,
                         ::testing::Values(EncodeCase{"Nul", 0, std::string(1, '\0')},
                                           EncodeCase{"LastOneByte", 0x7F, "\x7F"},
                                           EncodeCase{"FirstTwoBytes", 0x80, "\xC2\x80"},
                                           EncodeCase{"LastTwoBytes", 0x7FF, "\xDF\xBF"},
                                           EncodeCase{"FirstThreeBytes", 0x800, "\xE0\xA0\x80"},
                                           EncodeCase{"LastThreeBytes", 0xFFFF, "\xEF\xBF\xBF"},
                                           EncodeCase{"FirstFourBytes", 0x10000, "\xF0\x90\x80\x80"},
                                           EncodeCase{"LastFourBytes", 0x10FFFF, "\xF4\x8F\xBF\xBF"}),
                         [](const auto& row) { return std::string(row.param.name); });

// blanks is the set of characters that may be stripped, not a string that must match as a whole.
struct TrimCase {
    const char* name;
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
};

class Trimmed : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trimmed, DropsOnlyTheNamedBlanksAtEitherEnd)
{
    // trimmed drops characters from either end only while they are in blanks and keeps everything
    // inside. In KeepsWhatIsNotNamed the leading tab stays because only the space is named.
    EXPECT_EQ(trimmed(GetParam().text, GetParam().blanks), GetParam().trimmed);
}

// KeepsANonBreakingSpace shows that kAsciiWhiteSpace holds no multi-byte sequence, so trimming
// stops at the start of the text and only the trailing space goes.
INSTANTIATE_TEST_SUITE_P(
    Texts, Trimmed,
    ::testing::Values(TrimCase{"Empty", "", " ", ""}, TrimCase{"OnlyBlanks", " \t ", " \t", ""},
                      TrimCase{"BothEnds", "  a b  ", " ", "a b"},
                      TrimCase{"AnyAsciiWhiteSpace", "\t\n\v\f\r x\r\n", kAsciiWhiteSpace, "x"},
                      TrimCase{"KeepsWhatIsNotNamed", "\ta ", " ", "\ta"},
                      TrimCase{"KeepsANonBreakingSpace", "\xC2\xA0x ", kAsciiWhiteSpace, "\xC2\xA0x"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu::text
