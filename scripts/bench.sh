#!/usr/bin/env bash
# Builds the benchmarks of edition 12 and prints each figure next to its target.
#   scripts/bench.sh          FAMENU_BUILD_DIR: the build folder (default: build)
#                             FAMENU_BENCH_RUNS: process starts for the cold start (default: 20)
# Each figure comes from one of the commands echoed below; run one alone to reproduce it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${FAMENU_BUILD_DIR:-build}
runs=${FAMENU_BENCH_RUNS:-20}
python=$(system_python)

build_linux "$build" -DFAMENU_BUILD_BENCHMARKS=ON famenu-repair-12 sqlserver-standin famenu-editions \
  famenu_benchmarks famenu_bench_cold_start famenu_bare_qt_window
FAMENU_EDITIONS=$(editions_program)
export FAMENU_EDITIONS  # the edition the runs register as installed
edition=$("$FAMENU_EDITIONS" | awk -F'\t' '$1 == "famenu-repair-12" { print $2 }')

out=$(mktemp -d /tmp/famenu-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
program=$build/src/famenu-repair-12
standin=$build/tools/sqlserver-standin/sqlserver-standin

run() {  # run OUTPUT COMMAND...: shows the command, keeps its standard output
  local output=$1
  shift
  echo "+ $*" >&2
  "$@" >"$out/$output"
}
# The program's cold start, taking turns with its two yardsticks: a bare Qt window, and the
# same drawn in the welcome window's Chinese faces, which the program has to load as well.
bare=$build/benchmarks/famenu_bare_qt_window
run cold_start.json xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$build/benchmarks/famenu_bench_cold_start" "$runs" "$program" -- "$bare" -- "$bare" --welcome-fonts
run in_process.json env QT_QPA_PLATFORM=offscreen "$build/benchmarks/famenu_benchmarks" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json
run scenario_a.json env PYTHONDONTWRITEBYTECODE=1 "$python" benchmarks/scenario_a_figures.py \
  --program "$program" --standin "$standin" --source-dir .

# The Windows build: its cold start under Wine (the Wine server kept running, as Windows
# itself is, so the figure is the program's start) beside the two bare Qt windows' from the
# same folder, and the size of every package.
build_windows_packages build-win
cmake -S . -B build-win -DFAMENU_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build-win -j2 --target famenu_bare_qt_window >&2
unzip -q dist/famenu-repair-12-windows.zip -d "$out/windows"
folder=$out/windows/famenu-repair-12
cp build-win/bin/famenu_bare_qt_window.exe "$folder/"
i686-w64-mingw32-strip --strip-unneeded "$folder/famenu_bare_qt_window.exe"  # as the package's programs are
export WINEPREFIX=$out/wineprefix WINEARCH=win32 WINEDEBUG=-all
wine=/usr/lib/wine/wine  # 32-bit, in a 32-bit prefix reporting Windows 7, as the end-to-end tests run
$wine wineboot -i >/dev/null 2>&1
$wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f >/dev/null 2>&1
# Edition 12 registered as its installer leaves it, so the welcome window is what comes up.
for key in $(bash scripts/make-wine-prefix.sh --list-keys "$edition"); do
  $wine reg add "HKLM\\$key" /v DisplayName /t REG_SZ /d "W7 $edition" /f >/dev/null 2>&1
done
# Until the set-up's server (and its desktop process, which has no display) has gone; then
# one that stays, without a desktop, which the first start on the X server makes.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
run cold_start_windows.json xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$build/benchmarks/famenu_bench_cold_start" "$runs" $wine "$folder/famenu-repair-12.exe" \
  -- $wine "$folder/famenu_bare_qt_window.exe" -- $wine "$folder/famenu_bare_qt_window.exe" --welcome-fonts
# The MSI installed silently and its program started, once: from msiexec to the welcome window.
# The paths reach Wine as UTF-8 (C.UTF-8), the folder's name being Chinese.
installed="$WINEPREFIX/drive_c/Program Files/固定资产菜单修复工具 $edition/famenu-repair-12.exe"
run msi_install_windows.json env LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$build/benchmarks/famenu_bench_cold_start" 1 /bin/bash -c \
  "$wine msiexec /i 'Z:$PWD/dist/famenu-repair-12-windows.msi' /qn && exec $wine \"\$0\"" "$installed"
/usr/lib/wine/wineserver -k
run packages.json "$python" benchmarks/package_sizes.py dist/*-windows.zip

# Signing all seven packages as scripts/package-windows.sh does (the programs and DLLs, then the
# MSIs), with a throw-away key in a software token.
sign_all() {
  local folder=$out/signing started files
  bash tests/windows/make_signing_key.sh "$out/signing-key"
  source "$out/signing-key/signing.env"
  mkdir -p "$folder"
  for zip_file in dist/*-windows.zip; do unzip -q "$zip_file" -d "$folder"; done
  cp dist/*-windows.msi "$folder/"
  mapfile -d '' images < <(find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  started=$(date +%s.%N)
  bash scripts/sign-windows.sh "${signing_options[@]}" "${images[@]}" >&2
  bash scripts/sign-windows.sh "${signing_options[@]}" "$folder"/*.msi >&2
  files=$((${#images[@]} + $(ls "$folder"/*.msi | wc -l)))
  awk -v started="$started" -v ended="$(date +%s.%N)" -v files="$files" \
    'BEGIN { printf "{\"seconds\": %.2f, \"files\": %d}\n", ended - started, files }'
}
run signing.json sign_all
echo
"$python" benchmarks/print_table.py "$out"
