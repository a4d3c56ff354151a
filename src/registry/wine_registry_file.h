#pragma once
// A Wine registry hive and the parser of its text format (the prefix's system.reg file). They
// are pure functions so that tests and the fuzz target can call them on their own.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace famenu::wine {

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // as stored; string types are UTF-16LE with their NULs
};

// The limits of Windows' registry: a key lies at most 512 levels deep, and a key's name
// has at most 255 characters. A file with a deeper or longer key is not a real hive.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;
// The keys one file may hold, the root among them: a Wine prefix holds some ten thousand, and
// a file that asks for more (a line of 512 levels adds 512 keys) must not cost gigabytes.
inline constexpr std::size_t kMaxKeys = 250'000;

struct RegistryKey {
    std::map<std::u16string, RegistryValue> values;  // by case-folded name; "" is the default
    std::map<std::u16string, std::size_t> subkeys;   // by case-folded name: the place in the hive

    // The value of that name, found without regard to case; null when there is none.
    const RegistryValue* findValue(std::u16string_view name) const;
};

enum class HiveArch { Unspecified, Win32, Win64 };

// The keys as a tree, each name stored once at its own level, so that a deep path costs
// what its text does.
class RegistryHive {
public:
    HiveArch arch = HiveArch::Unspecified;

    // The key at a '\'-separated path relative to HKLM, found without regard to case;
    // keys implied by deeper keys exist too. Null when there is no such key.
    const RegistryKey* findKey(std::u16string_view path) const;

    // Adds the key and every key above it; returns it for its values. Null, and nothing
    // added, when the path is deeper than kMaxKeyDepth, names a key longer than
    // kMaxKeyNameLength, or would take the hive beyond kMaxKeys.
    RegistryKey* addKey(std::u16string_view path);

    // Every key, the root first.
    const std::deque<RegistryKey>& keys() const { return keys_; }

private:
    std::deque<RegistryKey> keys_{1};  // a deque: adding keeps the keys handed out in place
};

// Parses the text of a Wine registry file; nullopt when it is not one, is damaged, holds a
// key beyond Windows' limits, or more keys than kMaxKeys.
std::optional<RegistryHive> parseRegistryFile(std::string_view text);

// Case folding as the registry compares names (per UTF-16 unit, Unicode upper case).
std::u16string foldCase(std::u16string_view text);

// The components of a '\'-separated path; empty components are left out.
std::vector<std::u16string_view> pathComponents(std::u16string_view path);

// The text as UTF-16LE bytes, the form in which the hive stores string values.
std::vector<std::uint8_t> utf16LeBytes(std::u16string_view text);

}  // namespace famenu::wine
