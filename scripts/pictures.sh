#!/usr/bin/env bash
# Pictures of edition 12's windows and main message boxes, taken from the real program on
# an X server of its own, written into docs/, and of the Windows build under Wine, written into
# docs/windows/; prints the Markdown that shows them.
#   scripts/pictures.sh       FAMENU_BUILD_DIR: the build folder (default: build)
# Needs Xvfb, xdotool, ImageMagick and the accessibility bus (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FAMENU_BUILD_DIR:-build}
python=$(PATH="/usr/bin:$PATH" command -v python3)  # the system one, with the Atspi bindings

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target famenu-repair-12 sqlserver-standin >&2
PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/take_pictures.py \
  --program "$build/src/famenu-repair-12" \
  --standin "$build/tools/sqlserver-standin/sqlserver-standin" \
  --source-dir . --into docs --markdown-prefix docs/

# The same windows of the Windows build, under Wine, unzipped from its package.
bash scripts/build-windows.sh build-win >&2
bash scripts/package-windows.sh build-win >&2
PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/take_wine_pictures.py \
  --package dist/famenu-repair-12-windows.zip \
  --standin "$build/tools/sqlserver-standin/sqlserver-standin" \
  --source-dir . --into docs/windows --markdown-prefix docs/windows/
