#include "registry/wine_registry_file.h"

#include "registry/machine_registry.h"
#include "text/trim.h"

// NOLINTBEGIN(modernize-deprecated-headers): newlocale and towupper_l are POSIX, declared here only
#include <locale.h>
#include <wctype.h>
// NOLINTEND(modernize-deprecated-headers)

namespace famenu::wine {

// ---- text helpers -------------------------------------------------------------------------

std::vector<std::u16string_view> pathComponents(std::u16string_view path)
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

std::vector<std::uint8_t> utf16LeBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

namespace {

// ---- the registry file --------------------------------------------------------------------

class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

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

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexDigitValue(char c)
{
    return static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

// A whole field of 1 to maxDigits hex digits.
std::optional<std::uint32_t> parseHex(std::string_view digits, std::size_t maxDigits)
{
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!isHexDigit(c))
            return std::nullopt;
        value = value * 16 + hexDigitValue(c);
    }
    return value;
}

// Wine pads a line's parts with spaces and tabs.
std::string_view trimSpace(std::string_view part)
{
    return text::trimmed(part, " \t");
}

// Reads escaped text from `pos` up to the unescaped terminator and moves `pos` past it.
// Wine writes \\, \", \[, \], \xHHHH (UTF-16 units, 1-4 digits), octal and C escapes;
// bytes outside escapes stand for the unit of the same value.
std::optional<std::u16string> unescape(std::string_view line, std::size_t& pos, char terminator)
{
    std::u16string out;
    while (pos < line.size()) {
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
            case 'a':
                out += u'\a';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'e':
                out += u'\x1b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'v':
                out += u'\v';
                break;
            case 'x': {
                char16_t unit = 0;
                std::size_t digits = 0;
                for (; digits < 4 && pos < line.size() && isHexDigit(line[pos]); ++digits)
                    unit = static_cast<char16_t>(unit * 16 + hexDigitValue(line[pos++]));
                out += digits == 0 ? u'x' : unit;
                break;
            }
            default:
                if (escaped >= '0' && escaped <= '7') {
                    char16_t unit = static_cast<char16_t>(escaped - '0');
                    for (int more = 0; more < 2 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7';
                         ++more)
                        unit = static_cast<char16_t>(unit * 8 + (line[pos++] - '0'));
                    out += unit;
                } else {
                    out += static_cast<char16_t>(static_cast<unsigned char>(escaped));
                }
        }
    }
    return std::nullopt;
}

// `"text"` after the opening quote's position: the text with its terminating NUL.
std::optional<std::vector<std::uint8_t>> parseStringData(std::string_view data)
{
    if (data.empty() || data.front() != '"')
        return std::nullopt;
    std::size_t pos = 1;
    auto text = unescape(data, pos, '"');
    if (!text || !trimSpace(data.substr(pos)).empty())
        return std::nullopt;
    *text += u'\0';
    return utf16LeBytes(*text);
}

// `xx,xx,...`; a line ending in a backslash continues on the next one.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view first, Lines& lines)
{
    std::string list(first);
    while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        const auto next = lines.next();
        if (!next)
            return std::nullopt;
        list += trimSpace(*next);
    }
    std::vector<std::uint8_t> bytes;
    std::string_view rest = trimSpace(list);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto byte = parseHex(trimSpace(rest.substr(0, comma)), 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
        if (rest.empty())
            return std::nullopt;
    }
    return bytes;
}

// `(N):` at the start of `text`: the type number, and `text` moved past the colon.
std::optional<std::uint32_t> parseTypeSuffix(std::string_view& text)
{
    if (text.empty() || text.front() != '(')
        return std::nullopt;
    const auto close = text.find("):");
    if (close == std::string_view::npos)
        return std::nullopt;
    const auto type = parseHex(text.substr(1, close - 1), 8);
    text.remove_prefix(close + 2);
    return type;
}

std::optional<RegistryValue> parseValueData(std::string_view data, Lines& lines)
{
    constexpr std::uint32_t kRegBinary = 3;
    constexpr std::uint32_t kRegDword = 4;
    RegistryValue value;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (data.starts_with('"')) {
        value.type = kRegSz;
        bytes = parseStringData(data);
    } else if (data.starts_with("str")) {
        data.remove_prefix(3);
        const auto type = parseTypeSuffix(data);
        if (!type)
            return std::nullopt;
        value.type = *type;
        bytes = parseStringData(data);
    } else if (data.starts_with("dword:")) {
        value.type = kRegDword;
        if (const auto number = parseHex(trimSpace(data.substr(6)), 8))
            bytes = std::vector<std::uint8_t>{
                static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                static_cast<std::uint8_t>(*number >> 16), static_cast<std::uint8_t>(*number >> 24)};
    } else if (data.starts_with("hex:")) {
        value.type = kRegBinary;
        bytes = parseHexBytes(data.substr(4), lines);
    } else if (data.starts_with("hex(")) {
        data.remove_prefix(3);
        const auto type = parseTypeSuffix(data);
        if (!type)
            return std::nullopt;
        value.type = *type;
        bytes = parseHexBytes(data, lines);
    }
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// `@=data` or `"name"=data`.
bool parseValueLine(std::string_view line, Lines& lines, RegistryKey& key)
{
    std::size_t pos = 1;
    std::u16string name;
    if (line.front() == '"') {
        auto unescaped = unescape(line, pos, '"');
        if (!unescaped)
            return false;
        name = std::move(*unescaped);
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    auto value = parseValueData(line.substr(pos + 1), lines);
    if (!value)
        return false;
    key.values[foldCase(name)] = std::move(*value);
    return true;
}

}  // namespace

// ---- hive ---------------------------------------------------------------------------------

std::u16string foldCase(std::u16string_view text)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    std::u16string folded(text);
    for (char16_t& unit : folded) {
        if (unit < 0x80) {
            if (unit >= u'a' && unit <= u'z')
                unit = static_cast<char16_t>(unit - 0x20);
        } else if (unicode && (unit < 0xD800 || unit > 0xDFFF)) {
            const wint_t upper = towupper_l(unit, unicode);
            if (upper <= 0xFFFF)
                unit = static_cast<char16_t>(upper);
        }
    }
    return folded;
}

const RegistryValue* RegistryKey::findValue(std::u16string_view name) const
{
    const auto found = values.find(foldCase(name));
    return found == values.end() ? nullptr : &found->second;
}

const RegistryKey* RegistryHive::findKey(std::u16string_view path) const
{
    const RegistryKey* key = &keys_.front();
    for (const auto component : pathComponents(path)) {
        const auto found = key->subkeys.find(foldCase(component));
        if (found == key->subkeys.end())
            return nullptr;
        key = &keys_[found->second];
    }
    return key;
}

RegistryKey* RegistryHive::addKey(std::u16string_view path)
{
    const auto components = pathComponents(path);
    if (components.size() > kMaxKeyDepth)
        return nullptr;
    for (const auto component : components)
        if (component.size() > kMaxKeyNameLength)
            return nullptr;
    // The keys that exist already, then the count of those to add, before any is added.
    std::size_t place = 0;
    std::size_t existing = 0;
    for (; existing < components.size(); ++existing) {
        const auto found = keys_[place].subkeys.find(foldCase(components[existing]));
        if (found == keys_[place].subkeys.end())
            break;
        place = found->second;
    }
    if (keys_.size() + (components.size() - existing) > kMaxKeys)
        return nullptr;
    for (std::size_t level = existing; level < components.size(); ++level) {
        keys_[place].subkeys.emplace(foldCase(components[level]), keys_.size());
        place = keys_.size();
        keys_.emplace_back();
    }
    return &keys_[place];
}

std::optional<RegistryHive> parseRegistryFile(std::string_view text)
{
    Lines lines(text);
    if (lines.next() != "WINE REGISTRY Version 2")
        return std::nullopt;
    RegistryHive hive;
    RegistryKey* key = nullptr;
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
            const auto path = unescape(*line, pos, ']');  // the modification time after it is not needed
            if (!path)
                return std::nullopt;
            key = hive.addKey(*path);
            if (!key)
                return std::nullopt;
        } else if (line->front() == '@' || line->front() == '"') {
            if (!key || !parseValueLine(*line, lines, *key))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return hive;
}

}  // namespace famenu::wine
