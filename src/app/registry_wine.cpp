/*
 * Reads a Wine prefix's system.reg text file into an in-memory hive and answers registry queries
 * from it the way the Windows ANSI registry calls do. ParseRegistryFile walks the file line by
 * line. Key headers go through addKey, which creates every ancestor under a case-folded path, and
 * value lines are unescaped and decoded into a type plus raw bytes. WineMachineRegistry::openKey
 * rereads and parses the file on each call, maps the path into the 32-bit view and registers the
 * key under a new handle. queryValue then looks the value up by its folded name and converts
 * string data from UTF-16 into the locale's ANSI code page, either CP1252 or GBK through iconv.
 */
#include "app/registry_wine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace famenu::wine {
namespace {

// ---- text helpers -------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c)
{
    // Encodes by range into one to four bytes. For example, U+00E9 is below 0x800 and becomes 0xC3
    // 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Names handed to the backend are UTF-8; the hive holds UTF-16. Nullopt for invalid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 110xxxxx means 2 bytes, 1110xxxx means 3 and
        // 11110xxx means 4. Continuation bytes and leads from 0xF8 up give 0 and are rejected.
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3
                                 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // The mask 0x7F >> length keeps only the lead byte's payload bits: 0x1F for two-byte
        // sequences, 0x0F for three and 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (for example C0 80, which decodes to 0, below 0x80), values
        // beyond U+10FFFF, and surrogate code points.
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Code points above the BMP become surrogate pairs. For example, U+1F600 minus 0x10000
            // is 0xF600, which gives the high unit 0xD83D and the low unit 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return out;
}

// The components are views into the caller's text, so that text must outlive the result. For
// example, "A\\\\B\\" yields {A, B}.
std::vector<std::u16string_view> PathComponents(std::u16string_view path)
{
    std::vector<std::u16string_view> components;
    while (!path.empty()) {
        const auto separator = path.find(u'\\');
        const auto component = path.substr(0, separator);
        if (!component.empty())  // runs of separators and a trailing one name no key
            components.push_back(component);
        if (separator == std::u16string_view::npos)
            break;
        path.remove_prefix(separator + 1);
    }
    return components;
}

// This is the map-key form of a path. Both findKey and addKey build it the same way, so lookups
// match insertions.
std::u16string JoinedFoldedPath(const std::vector<std::u16string_view>& components)
{
    std::u16string path;
    for (const auto component : components) {
        if (!path.empty())
            path += u'\\';
        path += FoldCase(component);
    }
    return path;
}

// ---- the registry file --------------------------------------------------------------------

class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    // Each line comes back without its newline and without a trailing CR, so CRLF files parse the
    // same as LF files. A final newline yields no extra empty line.
    std::optional<std::string_view> next()
    {
        if (rest_.empty())
            return std::nullopt;
        const auto end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

private:
    std::string_view rest_;
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexDigitValue(char c)
{
    // Valid only after IsHexDigit has passed. OR-ing with 0x20 lowercases letters, so 'B' and 'b'
    // both give 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// A whole field of 1 to maxDigits hex digits.
std::optional<std::uint32_t> ParseHex(std::string_view digits, std::size_t maxDigits)
{
    // For example, "1f" with maxDigits 2 gives 31. An empty field, a field longer than maxDigits,
    // or any non-hex character is rejected.
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!IsHexDigit(c))
            return std::nullopt;
        value = value * 16 + HexDigitValue(c);
    }
    return value;
}

std::string_view TrimSpace(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Only spaces and tabs are trimmed, and text that is entirely blank gives an empty view.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads escaped text from `pos` up to the unescaped terminator and moves `pos` past it.
// Wine writes \\, \", \[, \], \xHHHH (UTF-16 units, 1-4 digits), octal and C escapes;
// bytes outside escapes stand for the unit of the same value.
std::optional<std::u16string> Unescape(std::string_view line, std::size_t& pos, char terminator)
{
    std::u16string out;
    while (pos < line.size()) {
        // Reaching the end of the line before the terminator, or ending the line on a lone
        // backslash, yields nullopt.
        const char c = line[pos++];
        if (c == terminator)
            return out;
        if (c != '\\') {
            out += static_cast<char16_t>(static_cast<unsigned char>(c));
            continue;
        }
        if (pos == line.size())
            return std::nullopt;
        const char escaped = line[pos++];
        switch (escaped) {
        case 'a': out += u'\a'; break;
        case 'b': out += u'\b'; break;
        case 'e': out += u'\x1b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'v': out += u'\v'; break;
        case 'x': {
            char16_t unit = 0;
            std::size_t digits = 0;
            // At most four hex digits are consumed. For example, \x00411 reads 0x0041 and leaves
            // '1' as an ordinary character.
            for (; digits < 4 && pos < line.size() && IsHexDigit(line[pos]); ++digits)
                unit = static_cast<char16_t>(unit * 16 + HexDigitValue(line[pos++]));
            // A \x followed by no hex digit stands for a literal 'x'.
            out += digits == 0 ? u'x' : unit;
            break;
        }
        default:
            if (escaped >= '0' && escaped <= '7') {
                char16_t unit = static_cast<char16_t>(escaped - '0');
                // An octal escape takes up to three digits in total: \101 gives 65, and \0 alone
                // gives 0.
                for (int more = 0; more < 2 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7';
                     ++more)
                    unit = static_cast<char16_t>(unit * 8 + (line[pos++] - '0'));
                out += unit;
            } else {
                // Any other escaped character, such as \\, \", \[ or \], stands for itself.
                out += static_cast<char16_t>(static_cast<unsigned char>(escaped));
            }
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> Utf16LeBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    // Each unit is written low byte first, so 0x0041 becomes 41 00.
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// `"text"` after the opening quote's position: the text with its terminating NUL.
std::optional<std::vector<std::uint8_t>> ParseStringData(std::string_view data)
{
    if (data.empty() || data.front() != '"')
        return std::nullopt;
    std::size_t pos = 1;
    auto text = Unescape(data, pos, '"');
    // Anything other than blanks after the closing quote makes the value invalid.
    if (!text || !TrimSpace(data.substr(pos)).empty())
        return std::nullopt;
    *text += u'\0';
    // With the NUL appended, "ab" becomes six bytes: 61 00 62 00 00 00.
    return Utf16LeBytes(*text);
}

// `xx,xx,...`; a line ending in a backslash continues on the next one.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view first, Lines& lines)
{
    std::string list(first);
    // Each trailing backslash is dropped and the next line's trimmed text is appended. If the file
    // ends during a continuation, the value is rejected.
    while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        const auto next = lines.next();
        if (!next)
            return std::nullopt;
        list += TrimSpace(*next);
    }
    std::vector<std::uint8_t> bytes;
    std::string_view rest = TrimSpace(list);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        // Each field must be one or two hex digits, with blanks allowed around it.
        const auto byte = ParseHex(TrimSpace(rest.substr(0, comma)), 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
        // A trailing comma with nothing after it rejects the list. An empty list, by contrast,
        // gives zero bytes.
        if (rest.empty())
            return std::nullopt;
    }
    return bytes;
}

// `(N):` at the start of `text`: the type number, and `text` moved past the colon.
std::optional<std::uint32_t> ParseTypeSuffix(std::string_view& text)
{
    if (text.empty() || text.front() != '(')
        return std::nullopt;
    const auto close = text.find("):");
    if (close == std::string_view::npos)
        return std::nullopt;
    // The type can have up to eight hex digits, so "str(2):" gives 2 and "hex(7):" gives 7. The
    // text is moved past "):" even when the number fails, but callers then return.
    const auto type = ParseHex(text.substr(1, close - 1), 8);
    text.remove_prefix(close + 2);
    return type;
}

std::optional<RegistryValue> ParseValueData(std::string_view data, Lines& lines)
{
    constexpr std::uint32_t kRegBinary = 3;
    constexpr std::uint32_t kRegDword = 4;
    RegistryValue value;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (data.starts_with('"')) {
        value.type = kRegSz;
        bytes = ParseStringData(data);
    } else if (data.starts_with("str")) {
        data.remove_prefix(3);
        const auto type = ParseTypeSuffix(data);
        if (!type)
            return std::nullopt;
        value.type = *type;
        bytes = ParseStringData(data);
    } else if (data.starts_with("dword:")) {
        value.type = kRegDword;
        // A dword is stored little-endian: dword:00000102 becomes 02 01 00 00. A malformed number
        // leaves bytes empty.
        if (const auto number = ParseHex(TrimSpace(data.substr(6)), 8))
            bytes = std::vector<std::uint8_t>{
                static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                static_cast<std::uint8_t>(*number >> 16), static_cast<std::uint8_t>(*number >> 24)};
    } else if (data.starts_with("hex:")) {
        value.type = kRegBinary;
        bytes = ParseHexBytes(data.substr(4), lines);
    } else if (data.starts_with("hex(")) {
        // Only "hex" is removed here, which leaves "(N):…" for ParseTypeSuffix.
        data.remove_prefix(3);
        const auto type = ParseTypeSuffix(data);
        if (!type)
            return std::nullopt;
        value.type = *type;
        bytes = ParseHexBytes(data, lines);
    }
    // Any data form not recognised above also ends up here, so the line is rejected and with it
    // the whole file.
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// `@=data` or `"name"=data`.
bool ParseValueLine(std::string_view line, Lines& lines, RegistryKey& key)
{
    // Starting at 1 skips the '@' or the opening quote. An '@' leaves name empty, which is the
    // key's default value.
    std::size_t pos = 1;
    std::u16string name;
    if (line.front() == '"') {
        auto unescaped = Unescape(line, pos, '"');
        if (!unescaped)
            return false;
        name = std::move(*unescaped);
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    auto value = ParseValueData(line.substr(pos + 1), lines);
    if (!value)
        return false;
    // A later line whose name folds to the same text replaces the earlier value.
    key.values[FoldCase(name)] = std::move(*value);
    return true;
}

// ---- code pages ---------------------------------------------------------------------------

// CP1252 bytes 0x80-0x9F; the five bytes the code page leaves undefined map to C1 controls,
// as Windows maps them.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t Cp1252ToUnit(unsigned char byte)
{
    // Bytes below 0x80 and from 0xA0 up keep their own value as the unit. Only 0x80-0x9F go
    // through the table.
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

char UnitToCp1252(char16_t unit)
{
    // Units without a CP1252 byte become '?'. The reverse lookup scans the 32 table entries in
    // order.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

constexpr const char* kGbkCharset = "CP936";

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        // iconv_open signals failure with (iconv_t)-1, and the constructor turns that into an
        // exception, so a Converter always holds a working handle.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("没有字符集转换 ") + from + " -> " + to);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(handle_); }

    // Converts all of `input`; each sequence the conversion rejects is skipped by
    // `skipOnError` bytes and stands for one '?'.
    std::string convert(std::string_view input, std::size_t skipOnError)
    {
        std::string out;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::array<char, 256> chunk{};
        while (inLeft > 0) {
            char* outPtr = chunk.data();
            std::size_t outLeft = chunk.size();
            // iconv advances in, inLeft and outPtr. Whatever it wrote into chunk is appended
            // before the error is looked at, so output produced before a bad sequence is kept.
            const std::size_t result = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(chunk.data(), chunk.size() - outLeft);
            // E2BIG only means the 256-byte chunk is full, so the loop goes round again with an
            // empty chunk.
            if (result != static_cast<std::size_t>(-1) || error == E2BIG)
                continue;
            if (error != EILSEQ && error != EINVAL)
                throw std::runtime_error(std::strerror(error));
            out += '?';
            // Callers pass 2 for UTF-16LE input, which is one unit, and 1 for GBK input. min()
            // keeps the skip within what is left.
            const std::size_t skip = std::min(skipOnError, inLeft);
            in += skip;
            inLeft -= skip;
            // Calling iconv with null buffers returns the converter to its initial shift state
            // before conversion resumes.
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

std::string DefaultWinePrefix()
{
    // A non-empty WINEPREFIX wins; otherwise the prefix is $HOME/.wine. Without either, the result
    // is empty and ReadMachineHive reports no hive.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.wine";
    return {};
}

std::optional<RegistryHive> ReadMachineHive()
{
    const std::string prefix = DefaultWinePrefix();
    if (prefix.empty())
        return std::nullopt;
    std::ifstream file(prefix + "/system.reg", std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // bad() catches a read error that could otherwise leave a truncated text to be parsed as if it
    // were whole.
    if (file.bad())
        return std::nullopt;
    return ParseRegistryFile(text);
}

// The key the 32-bit view shows for a path: in a 64-bit prefix, what lies below SOFTWARE
// is kept under SOFTWARE\Wow6432Node.
std::u16string ThirtyTwoBitViewPath(std::u16string_view path, HiveArch arch)
{
    auto components = PathComponents(path);
    // In a win64 hive, SOFTWARE\Foo is looked up as SOFTWARE\Wow6432Node\Foo. Paths already under
    // Wow6432Node, a bare SOFTWARE, and every path in a win32 hive are left unchanged.
    if (arch == HiveArch::Win64 && components.size() >= 2 && FoldCase(components[0]) == u"SOFTWARE"
        && FoldCase(components[1]) != u"WOW6432NODE")
        components.insert(components.begin() + 1, u"Wow6432Node");
    // The components are rejoined with single backslashes and keep their original case; findKey
    // folds them afterwards.
    std::u16string result;
    for (const auto component : components) {
        if (!result.empty())
            result += u'\\';
        result += component;
    }
    return result;
}

bool IsStringType(std::uint32_t type)
{
    constexpr std::uint32_t kRegExpandSz = 2;
    constexpr std::uint32_t kRegMultiSz = 7;
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

}  // namespace

// ---- hive ---------------------------------------------------------------------------------

std::u16string FoldCase(std::u16string_view text)
{
    // The locale is created once for the process. If C.UTF-8 cannot be made, unicode is null and
    // only ASCII letters are folded.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    std::u16string folded(text);
    for (char16_t& unit : folded) {
        if (unit < 0x80) {
            if (unit >= u'a' && unit <= u'z')
                unit = static_cast<char16_t>(unit - 0x20);
        } else if (unicode && (unit < 0xD800 || unit > 0xDFFF)) {
            const wint_t upper = towupper_l(unit, unicode);
            // An upper-case result is used only if it fits in one UTF-16 unit.
            if (upper <= 0xFFFF)
                unit = static_cast<char16_t>(upper);
        }
    }
    return folded;
}

const RegistryValue* RegistryKey::findValue(std::u16string_view name) const
{
    const auto found = values.find(FoldCase(name));
    return found == values.end() ? nullptr : &found->second;
}

const RegistryKey* RegistryHive::findKey(std::u16string_view path) const
{
    const auto found = keys_.find(JoinedFoldedPath(PathComponents(path)));
    return found == keys_.end() ? nullptr : &found->second;
}

RegistryKey& RegistryHive::addKey(std::u16string_view path)
{
    const auto components = PathComponents(path);
    std::u16string folded;
    // The root entry under the empty path is created first, so an empty path or one made only of
    // separators returns the root key.
    RegistryKey* key = &keys_[folded];
    for (const auto component : components) {
        if (!folded.empty())
            folded += u'\\';
        folded += FoldCase(component);
        // Every prefix gets an entry, so a header [A\\B\\C] also makes A and A\\B findable as keys
        // with no values.
        key = &keys_[folded];
    }
    return *key;
}

std::optional<RegistryHive> ParseRegistryFile(std::string_view text)
{
    Lines lines(text);
    // The first line, with any CR already removed, must be exactly this header; otherwise the file
    // is not accepted.
    if (lines.next() != "WINE REGISTRY Version 2")
        return std::nullopt;
    RegistryHive hive;
    RegistryKey* key = nullptr;
    // Parsing stops at the first line it cannot use and rejects the whole file, so the caller sees
    // either a complete hive or none.
    while (const auto line = lines.next()) {
        if (line->empty() || line->front() == ';')
            continue;
        if (line->front() == '#') {  // #arch, and per-key #time, #link, #class: only arch matters
            if (*line == "#arch=win64")
                hive.arch = HiveArch::Win64;
            else if (*line == "#arch=win32")
                hive.arch = HiveArch::Win32;
        } else if (line->front() == '[') {
            std::size_t pos = 1;
            // The path ends at the first unescaped ']'. Text after it on the line is not examined.
            const auto path = Unescape(*line, pos, ']');  // the modification time after it is not needed
            if (!path)
                return std::nullopt;
            key = &hive.addKey(*path);
        } else if (line->front() == '@' || line->front() == '"') {
            // A value line that comes before any key header rejects the file.
            if (!key || !ParseValueLine(*line, lines, *key))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return hive;
}

// ---- code pages ---------------------------------------------------------------------------

AnsiCodePage AnsiCodePageOfLocale()
{
    // The first non-empty variable among LC_ALL, LC_CTYPE and LANG decides. zh_CN… selects CP936
    // and anything else selects CP1252; when none is set, the result is CP1252.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return std::string_view(value).starts_with("zh_CN") ? AnsiCodePage::Cp936
                                                                : AnsiCodePage::Cp1252;
    }
    return AnsiCodePage::Cp1252;
}

std::string Utf16ToAnsi(std::u16string_view text, AnsiCodePage codePage)
{
    if (codePage == AnsiCodePage::Cp936) {
        const auto bytes = Utf16LeBytes(text);
        Converter toGbk(kGbkCharset, "UTF-16LE");
        // The input is UTF-16LE bytes, so a unit GBK cannot hold is skipped as 2 bytes and becomes
        // one '?'.
        return toGbk.convert({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, 2);
    }
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text)
        out += UnitToCp1252(unit);
    return out;
}

std::string AnsiToUtf8(std::string_view bytes, AnsiCodePage codePage)
{
    if (codePage == AnsiCodePage::Cp936) {
        Converter fromGbk("UTF-8", kGbkCharset);
        return fromGbk.convert(bytes, 1);
    }
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes)
        AppendUtf8(out, Cp1252ToUnit(static_cast<unsigned char>(byte)));
    return out;
}

long QueryValueAsAnsi(const RegistryValue& value, AnsiCodePage codePage, unsigned long& type,
                      unsigned char* data, unsigned long& size)
{
    type = value.type;
    std::string bytes(value.data.begin(), value.data.end());
    if (IsStringType(value.type)) {
        std::u16string units;
        // Units are rebuilt little-endian from byte pairs; an odd trailing byte is dropped.
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
            units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        // String data with no complete unit reports size 0 and writes nothing.
        if (units.empty()) {
            size = 0;
            return kRegistrySuccess;
        }
        bytes = Utf16ToAnsi(units, codePage);
        // A stored string normally ends in a NUL unit, which converts to a 0 byte. A NUL is added
        // if the converted text lacks one.
        if (bytes.back() != '\0')
            bytes += '\0';
    }
    // When the buffer is too small, nothing is written and size becomes the required length, so
    // the caller can retry. For example, "ab\0" needs 3; given a size of 2, the call returns
    // kRegistryMoreData with size 3.
    if (bytes.size() > size) {
        size = static_cast<unsigned long>(bytes.size());
        return kRegistryMoreData;
    }
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<unsigned long>(bytes.size());
    return kRegistrySuccess;
}

// ---- backend ------------------------------------------------------------------------------

long WineMachineRegistry::openKey(std::string_view path, KeyHandle& out)
{
    // Read afresh every time: the suite may have been installed while the tool runs.
    const auto hive = ReadMachineHive();
    // A path that is not valid UTF-8 is reported the same way as a missing key.
    const auto widePath = Utf8ToUtf16(path);
    if (!hive || !widePath)
        return kRegistryFileNotFound;
    // The lookup goes through the 32-bit view of the path, matching what a 32-bit program sees in
    // a 64-bit prefix.
    const RegistryKey* key = hive->findKey(ThirtyTwoBitViewPath(*widePath, hive->arch));
    if (!key)
        return kRegistryFileNotFound;
    // Handles come from a counter that only increases, so this code never hands the same number
    // out twice.
    out = nextHandle_++;
    openKeys_.emplace(out, *key);
    return kRegistrySuccess;
}

long WineMachineRegistry::queryValue(KeyHandle key, std::string_view valueName,
                                     unsigned long& type, unsigned char* data,
                                     unsigned long& size)
{
    const auto open = openKeys_.find(key);
    if (open == openKeys_.end())
        return kRegistryInvalidHandle;
    const auto name = Utf8ToUtf16(valueName);
    // A value name that is not valid UTF-8 is treated as not found.
    const RegistryValue* value = name ? open->second.findValue(*name) : nullptr;
    if (!value)
        return kRegistryFileNotFound;
    // The code page is read from the environment on every query rather than fixed when the key is
    // opened.
    return QueryValueAsAnsi(*value, AnsiCodePageOfLocale(), type, data, size);
}

void WineMachineRegistry::closeKey(KeyHandle key)
{
    openKeys_.erase(key);
}

std::string WineMachineRegistry::ansiToUtf8(std::string_view bytes) const
{
    return AnsiToUtf8(bytes, AnsiCodePageOfLocale());
}

}  // namespace famenu::wine

namespace famenu {

MachineRegistry& machineRegistry()
{
    // A function-local static gives the whole process one backend, built on the first call.
    static wine::WineMachineRegistry registry;
    return registry;
}

}  // namespace famenu
