#pragma once
// The Windows locale that Wine must derive from the Unix locale a case runs under: ctest
// sets LC_ALL per locale (tests/windows/CMakeLists.txt). Taken from LC_ALL, not from what
// Windows reports, so that a run whose locale did not take (a Unix locale missing on the
// host makes Wine fall back to en-US) fails instead of passing as en-US.
#include <windows.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace famenu::testing {

struct WineLocale {
    std::wstring name;  // as GetUserDefaultLocaleName gives it
    UINT ansiCodePage;
};

// nullopt for a LC_ALL that has no expectations here.
inline std::optional<WineLocale> expectedWineLocale()
{
    const char* unixLocale = std::getenv("LC_ALL");
    const std::string name = unixLocale != nullptr ? unixLocale : "";
    if (name == "C.UTF-8")
        return WineLocale{L"en-US", 1252};
    if (name == "zh_CN.UTF-8")
        return WineLocale{L"zh-CN", 936};
    return std::nullopt;
}

}  // namespace famenu::testing
