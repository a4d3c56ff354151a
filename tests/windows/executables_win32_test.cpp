// The seven executables as Windows sees them: a 32-bit GUI-subsystem program (no console
// window) linked with the loader's protections, its application manifest, the version
// resource of its own edition, and the program icon.
#include "editions/edition_table.h"

#include <windows.h>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace famenu {
namespace {

// The programs sit beside the test, in the build's bin folder.
std::filesystem::path executableOf(std::string_view deliverable)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / (std::string(deliverable) + ".exe");
}

std::vector<char> fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring versionText(const std::filesystem::path& exe, const wchar_t* name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0)
        return L"<no version resource>";
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data()))
        return L"<unreadable>";
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length))
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

std::wstring wide(std::string_view utf8)
{
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), static_cast<int>(text.size()))));
    return text;
}

// RT_GROUP_ICON in its wide form (the headers give the narrow one without UNICODE).
const LPCWSTR kIconGroup = MAKEINTRESOURCEW(14);

// Collects the icon sizes of the first icon group (a resource enumeration callback, which
// on 32-bit Windows must be a stdcall function: a lambda converts to cdecl only).
BOOL CALLBACK collectIconSizes(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found)
{
    const HRSRC resource = FindResourceW(module, name, type);
    const auto* group = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
    // GRPICONDIR: reserved, type, count (16-bit each), then 14-byte entries whose
    // first byte is the width (0 meaning 256).
    const int count = group[4] | (group[5] << 8);
    auto& out = *reinterpret_cast<std::vector<int>*>(found);
    for (int i = 0; i < count; ++i) {
        const int width = group[6 + 14 * i];
        out.push_back(width == 0 ? 256 : width);
    }
    return FALSE;  // the first group is the program's icon
}

// The icon sizes of the first icon group, as Explorer picks among them.
std::vector<int> iconSizes(const std::filesystem::path& exe)
{
    const HMODULE image =
        LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr)
        return {};
    std::vector<int> sizes;
    EnumResourceNamesW(image, kIconGroup, collectIconSizes, reinterpret_cast<LONG_PTR>(&sizes));
    FreeLibrary(image);
    return sizes;
}

// The application manifest (resource 1 of type RT_MANIFEST) as text.
std::string manifestOf(const std::filesystem::path& exe)
{
    const HMODULE image =
        LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr)
        return {};
    std::string text;
    if (const HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* data = static_cast<const char*>(LockResource(LoadResource(image, resource)));
        text.assign(data, SizeofResource(image, resource));
    }
    FreeLibrary(image);
    return text;
}

class Executable : public ::testing::TestWithParam<BuildEdition> {
protected:
    void SetUp() override
    {
        bytes_ = fileBytes(executableOf(GetParam().deliverable));
        ASSERT_GT(bytes_.size(), sizeof(IMAGE_DOS_HEADER)) << executableOf(GetParam().deliverable);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes_.data());
        ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
        nt_ = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes_.data() + dos->e_lfanew);
        ASSERT_EQ(nt_->Signature, IMAGE_NT_SIGNATURE);
    }

    std::vector<char> bytes_;
    const IMAGE_NT_HEADERS32* nt_ = nullptr;
};

TEST_P(Executable, IsA32BitWindowsProgramWithoutAConsole)
{
    EXPECT_EQ(nt_->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(nt_->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(nt_->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_P(Executable, IsLinkedForRandomAddressesNoCodeInDataAndTheWhole4GB)
{
    EXPECT_NE(nt_->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, 0);
    EXPECT_NE(nt_->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, 0);
    EXPECT_NE(nt_->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
}

TEST_P(Executable, CarriesAManifestThatRunsAsInvokerOnWindows7To11)
{
    const std::string manifest = manifestOf(executableOf(GetParam().deliverable));
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
    for (const char* supportedOs : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",   // Windows 7
                                    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   // Windows 8
                                    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   // Windows 8.1
                                    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})  // Windows 10 and 11
        EXPECT_NE(manifest.find(supportedOs), std::string::npos) << supportedOs;
}

TEST_P(Executable, CarriesTheVersionResourceOfItsEdition)
{
    const std::filesystem::path exe = executableOf(GetParam().deliverable);
    const std::wstring deliverable = wide(GetParam().deliverable);
    EXPECT_EQ(versionText(exe, L"ProductName"), L"固定资产菜单修复工具");
    EXPECT_EQ(versionText(exe, L"FileVersion"), L"1.00");
    EXPECT_EQ(versionText(exe, L"InternalName"), deliverable);
    EXPECT_EQ(versionText(exe, L"OriginalFilename"), deliverable + L".exe");
}

TEST_P(Executable, CarriesTheProgramIconInTheSizesExplorerAsksFor)
{
    EXPECT_EQ(iconSizes(executableOf(GetParam().deliverable)), (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, Executable, ::testing::ValuesIn(kEditionTable), [](const auto& row) {
    return std::string(row.param.deliverable.substr(std::string_view("famenu-repair-").size()));
});

}  // namespace
}  // namespace famenu
