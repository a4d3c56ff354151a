#pragma once
// The ANSI code page as Wine derives it from the Unix locale, and the conversions of registry
// texts into and out of it. They are pure functions so that tests and the fuzz target can call
// them on their own.
#include "registry/wine_registry_file.h"

#include <string>
#include <string_view>

namespace famenu::wine {

enum class AnsiCodePage { Cp1252, Cp936 };

// The ANSI code page a Wine process started now would use: zh_CN locales give 936.
AnsiCodePage ansiCodePageOfLocale();

// Characters the code page lacks become one '?' per UTF-16 unit.
std::string utf16ToAnsi(std::u16string_view text, AnsiCodePage codePage);
// Bytes that are not valid in the code page become '?'.
std::string ansiToUtf8(std::string_view bytes, AnsiCodePage codePage);

// RegQueryValueExA on one value: string types converted to ANSI with their NUL, copied when
// they fit (kRegistryMoreData and an untouched buffer when not); a zero-length string leaves
// the buffer untouched.
long queryValueAsAnsi(const RegistryValue& value, AnsiCodePage codePage, unsigned long& type,
                      unsigned char* data, unsigned long& size);

}  // namespace famenu::wine
