#!/usr/bin/env bash
# The Windows build: the seven programs, their tests and the lower layer's, cross-built
# with mingw-w64 against Qt for Windows (built once into a cache by scripts/qt-windows.sh).
#   scripts/build-windows.sh [BUILD_DIR]       (default: build-win)
# Its tests run under Wine in BUILD_DIR/wineprefix (see scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-win}")

bash scripts/setup.sh --wine >&2
qt=$(bash scripts/qt-windows.sh)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" --no-warn-unused-cli -Wno-dev \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAMENU_WARNINGS_AS_ERRORS=ON -DFAMENU_BUILD_STANDIN=OFF -DFAMENU_WINEPREFIX="$build/wineprefix" >/dev/null
cmake --build "$build" -j"$(nproc)"
