// hardenLoading() in the Windows build, seen from inside the process it hardened: Qt's
// plugin folders from the environment are gone, Qt looks for plugins in the program's
// folder alone, and a DLL that only the current folder holds no longer loads by its name.
#include "app/ui/application_setup.h"

#include <windows.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace famenu {
namespace {

constexpr const wchar_t* kPlantedDll = L"famenu_planted_probe.dll";

std::filesystem::path modulePath(HMODULE module)
{
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

TEST(LoadHardening, LeavesOnlyTheProgramsFolderAndTheSystemToLoadFrom)
{
    // A real DLL that only the current folder holds: a copy of the compiler's runtime under
    // a name of its own.
    const HMODULE runtime = GetModuleHandleW(L"libgcc_s_dw2-1.dll");
    ASSERT_NE(runtime, nullptr) << "the test loads the compiler's runtime DLL";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("famenu-load-hardening-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(modulePath(runtime), folder / kPlantedDll,
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    // Before: the current folder is searched, so the check below can fail.
    const HMODULE planted = LoadLibraryW(kPlantedDll);
    ASSERT_NE(planted, nullptr) << "the planted DLL loads from the current folder before";
    FreeLibrary(planted);
    ASSERT_EQ(GetModuleHandleW(kPlantedDll), nullptr) << "unloaded again, so a later load must search";

    qputenv("QT_PLUGIN_PATH", QByteArray::fromStdString(folder.string()));
    qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", QByteArray::fromStdString(folder.string()));
    hardenLoading();

    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_PLUGIN_PATH"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"));
    const QString programFolder =
        QFileInfo(QString::fromStdWString(modulePath(nullptr).wstring())).absolutePath();
    EXPECT_EQ(QCoreApplication::libraryPaths().join(QLatin1Char('|')).toStdString(),
              programFolder.toStdString());
    const HMODULE after = LoadLibraryW(kPlantedDll);
    EXPECT_EQ(after, nullptr) << "a DLL of the current folder loaded by its bare name";
    if (after != nullptr)
        FreeLibrary(after);

    std::filesystem::current_path(before);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace famenu
