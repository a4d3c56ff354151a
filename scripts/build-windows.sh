#!/usr/bin/env bash
# The Windows build: the seven 32-bit programs, their tests and the lower layer's, cross-built
# with mingw-w64 against Qt 5.15 for Windows (built once into a cache by scripts/qt-windows.sh).
#   scripts/build-windows.sh [--deployment FILE] [BUILD_DIR]       (default: build-win)
# with the deployment settings FILE (default: deployment.ini; named on every run, so a build
# never keeps another run's file unnoticed). Its tests run under Wine in BUILD_DIR/wineprefix
# (see scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deployment=$root/deployment.ini
if [[ ${1:-} == --deployment ]]; then
  deployment=$(realpath "$2")
  shift 2
fi
build=$(realpath -m "${1:-build-win}")

bash scripts/setup.sh --wine >&2
qt=$(bash scripts/qt-windows.sh)
cmake -S . -B "$build" --toolchain "$root/cmake/toolchain-mingw32.cmake" -DFAMENU_WINDOWS_QT="$qt" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAMENU_WARNINGS_AS_ERRORS=ON -DFAMENU_BUILD_STANDIN=OFF \
  -DFAMENU_WINEPREFIX="$build/wineprefix" -DFAMENU_DEPLOYMENT_FILE="$deployment" >/dev/null
cmake --build "$build" -j"$(nproc)"
