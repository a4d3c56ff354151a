# Cross build of the lower layer for 64-bit Windows with mingw-w64, run under Wine.
#   cmake -S . -B build-win --toolchain cmake/toolchain-mingw64.cmake \
#         -DFAMENU_BUILD_GUI=OFF -DFAMENU_BUILD_STANDIN=OFF
# With Qt for Windows (scripts/qt-windows.sh), Qt's own toolchain file loads this one:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=<qt>/lib/cmake/Qt6/qt.toolchain.cmake \
#         -DQT_CHAINLOAD_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DFAMENU_BUILD_STANDIN=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the win32 one has no std::thread or std::mutex in GCC 12.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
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
