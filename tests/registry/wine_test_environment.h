/*
 * Scoped helpers for tests: an environment variable is recorded, changed and put back on
 * destruction, and ScopedLocale pins the three locale variables with three of them. A mkdtemp
 * directory is removed recursively when it goes. FakeWinePrefix declares its directory before its
 * WINEPREFIX setting, so the path exists when the variable is set. It is destroyed in reverse, so
 * the variable is restored before the directory is deleted. Fixtures are read whole, in binary
 * mode, from the FAMENU_REGISTRY_FIXTURES directory.
 */
#pragma once
// Temporary prefix directories and environment variables for the Wine backend tests; both
// restore what they changed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace famenu::testing {

class ScopedEnvironmentVariable {
public:
    // nullopt unsets the variable.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name))
    {
        // The old value is copied before set changes it. An unset variable leaves old_ empty, so
        // the destructor unsets it again rather than setting it to an empty text.
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        set(value);
    }
    // Copies are deleted because two owners would each restore the old value.
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
    ~ScopedEnvironmentVariable() { set(old_); }

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> old_;
};

// Sets the locale variables Wine derives its ANSI code page from.
class ScopedLocale {
public:
    // LC_CTYPE and LANG are unset, so LC_ALL alone decides.
    explicit ScopedLocale(const std::string& locale)
        : all_("LC_ALL", locale), ctype_("LC_CTYPE", std::nullopt), lang_("LANG", std::nullopt)
    {
    }

private:
    ScopedEnvironmentVariable all_;
    ScopedEnvironmentVariable ctype_;
    ScopedEnvironmentVariable lang_;
};

class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "famenu-reg-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why pattern is passed as
        // writable data.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory()
    {
        // Removal errors are ignored so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A Wine prefix that is only a directory with a machine hive, pointed to by WINEPREFIX.
class FakeWinePrefix {
public:
    FakeWinePrefix() : winePrefix_("WINEPREFIX", directory_.path().string()) {}

    void writeSystemReg(std::string_view text) const
    {
        // The file is truncated, so each call replaces the whole hive with exactly these bytes.
        std::ofstream(directory_.path() / "system.reg", std::ios::binary | std::ios::trunc) << text;
    }
    void copySystemRegFrom(const std::filesystem::path& fixture) const
    {
        std::filesystem::copy_file(fixture, directory_.path() / "system.reg",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& path() const { return directory_.path(); }

private:
    TemporaryDirectory directory_;
    ScopedEnvironmentVariable winePrefix_;
};

inline std::filesystem::path fixturePath(std::string_view name)
{
    return std::filesystem::path(FAMENU_REGISTRY_FIXTURES) / name;
}

inline std::string readFixture(std::string_view name)
{
    std::ifstream file(fixturePath(name), std::ios::binary);
    // A fixture that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace famenu::testing
