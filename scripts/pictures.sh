#!/usr/bin/env bash
# Pictures of edition 12's windows and main message boxes, taken from the real program on
# an X server of its own, written into docs/, and of the Windows build under Wine, written into
# docs/windows/; prints the Markdown that shows them.
#   scripts/pictures.sh       FAMENU_BUILD_DIR: the build folder (default: build)
# Needs Xvfb, xdotool, ImageMagick and the accessibility bus (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${FAMENU_BUILD_DIR:-build}
python=$(system_python)

build_linux "$build" famenu-repair-12 sqlserver-standin famenu-editions
FAMENU_EDITIONS=$(editions_program)
export FAMENU_EDITIONS  # the edition the pictures' prefixes register
PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/take_pictures.py \
  --program "$build/src/famenu-repair-12" \
  --standin "$build/tools/sqlserver-standin/sqlserver-standin" \
  --source-dir . --into docs --markdown-prefix docs/

# The same windows of the Windows build, under Wine, unzipped from its package.
build_windows_packages build-win
PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/take_wine_pictures.py \
  --package dist/famenu-repair-12-windows.zip \
  --standin "$build/tools/sqlserver-standin/sqlserver-standin" \
  --source-dir . --into docs/windows --markdown-prefix docs/windows/
