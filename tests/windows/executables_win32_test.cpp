// The seven executables as Windows sees them: a GUI-subsystem program (no console
// window), the version resource of its own edition, and the program icon.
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

// The icon sizes of the first icon group, as Explorer picks among them.
std::vector<int> iconSizes(const std::filesystem::path& exe)
{
    const HMODULE image =
        LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr)
        return {};
    std::vector<int> sizes;
    EnumResourceNamesW(
        image, kIconGroup,
        [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) -> BOOL {
            const HRSRC resource = FindResourceW(module, name, type);
            const auto* group =
                static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
            // GRPICONDIR: reserved, type, count (16-bit each), then 14-byte entries whose
            // first byte is the width (0 meaning 256).
            const int count = group[4] | (group[5] << 8);
            auto& out = *reinterpret_cast<std::vector<int>*>(found);
            for (int i = 0; i < count; ++i) {
                const int width = group[6 + 14 * i];
                out.push_back(width == 0 ? 256 : width);
            }
            return FALSE;  // the first group is the program's icon
        },
        reinterpret_cast<LONG_PTR>(&sizes));
    FreeLibrary(image);
    return sizes;
}

class Executable : public ::testing::TestWithParam<BuildEdition> {};

TEST_P(Executable, IsAWindowsProgramWithoutAConsole)
{
    const std::vector<char> bytes = fileBytes(executableOf(GetParam().deliverable));
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER)) << executableOf(GetParam().deliverable);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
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
