#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux build with
# its tests (ctest), then the lower layer built for Windows and tested under Wine. A test
# that skips fails the run, the real SQL Server tests aside (see scripts/check-skips.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --wine

build=${FAMENU_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
ctest --test-dir "$build" --output-on-failure -j2 | tee "$output"
unexpected=$(bash scripts/check-skips.sh "$output")
if ((unexpected != 0)); then
  echo "test: $unexpected test(s) skipped that must run" >&2
  exit 1
fi

if [[ -f scripts/test-windows.sh ]]; then
  bash scripts/test-windows.sh "$build"
fi
