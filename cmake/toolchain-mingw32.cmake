# Cross build for 32-bit Windows (i686) with mingw-w64: the Windows package runs on 32- and
# 64-bit Windows alike, from Windows 7 SP1 on.
#   cmake -S . -B build-win --toolchain cmake/toolchain-mingw32.cmake -DFAMENU_WINDOWS_QT=<qt> \
#         -DFAMENU_BUILD_STANDIN=OFF
# FAMENU_WINDOWS_QT is Qt 5.15 for Windows (scripts/qt-windows.sh); without it the lower
# layer and its tests build alone (-DFAMENU_BUILD_GUI=OFF).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The posix thread model: the win32 one has no std::thread or std::mutex in GCC 12.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Qt for Windows is searched like the mingw sysroot, and only there: the host's Qt 6 must
# never be taken for it.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FAMENU_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${FAMENU_WINDOWS_QT})
if(FAMENU_WINDOWS_QT)
  list(PREPEND CMAKE_PREFIX_PATH "${FAMENU_WINDOWS_QT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime is linked as DLLs, as Qt's DLLs link it: one copy of it per
# process. The packages ship the DLLs beside the program; the test runner puts their
# folder on Wine's DLL path (under Wine a missing DLL only shows as exit code 53).

# Tests run under Wine in a prefix of this build's own, never in ~/.wine. The runner
# creates the prefix on first use and turns Wine's CRLF console output into LF lines.
set(FAMENU_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR "/bin/bash;${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${FAMENU_WINEPREFIX}")

# Wine runs the executables only when the tests run, so ctest lists their cases then too.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
