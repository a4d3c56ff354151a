#!/usr/bin/env bash
# Builds the lower layer for Windows (mingw-w64) and runs its tests under Wine, headless:
#   scripts/test-windows.sh LINUX_BUILD_DIR
# LINUX_BUILD_DIR is a Linux build holding the SQL Server stand-in, which the database
# tests reach through Wine's odbc32 -> the host's unixODBC -> FreeTDS. The Wine prefix is
# thrown away and made anew on every run (build-win/wineprefix, never ~/.wine).
# Ends with "N passed, N failed"; the exit code is non-zero on any failure.
set -euo pipefail
linux_build=$(realpath "${1:?usage: scripts/test-windows.sh LINUX_BUILD_DIR}")
cd "$(dirname "$0")/.."
root=$PWD

standin=$linux_build/tools/sqlserver-standin/sqlserver-standin
[[ -x $standin ]] || { echo "test-windows: no stand-in at $standin (build the Linux tree first)" >&2; exit 1; }

bash scripts/setup.sh --wine

build=$root/build-win
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
cmake -S . -B "$build" --toolchain cmake/toolchain-mingw64.cmake --no-warn-unused-cli -Wno-dev \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAMENU_BUILD_GUI=OFF -DFAMENU_BUILD_STANDIN=OFF \
  -DFAMENU_WINEPREFIX="$WINEPREFIX" >/dev/null
cmake --build "$build" -j"$(nproc)"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
standin_pid=
work=$(mktemp -d)
cleanup() {
  if [[ -n $standin_pid ]]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "test-windows: new Wine prefix in $WINEPREFIX"
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w

# The uninstall keys, written by Wine's reg.exe in the 32-bit view as the suite's 32-bit
# installer leaves them. The test program names them (its cases and the product codes
# live there); the arguments reach reg.exe as UTF-8.
export LC_ALL=C.UTF-8
"$wine" "$build/tests/windows/windows_registry_tests.exe" --list-registry-keys | tr -d '\r' >"$work/keys"
while IFS=$'\t' read -r view key display_name; do
  "$wine" reg add "HKLM\\$key" /v DisplayName /t REG_SZ /d "$display_name" "/reg:$view" /f >/dev/null
done <"$work/keys"
export FAMENU_TEST_REGISTRY_KEYS=1

# The SQL Server stand-in on a free port, with the sample data (in the order of its README).
# The password's ';' and '}' also prove the connection string quoting on this side.
password='Wine;2008}'
"$standin" --listen 127.0.0.1:0 --sa-password "$password" \
  --script sample-data/qmsystem.sql --script sample-data/accounts.sql \
  >"$work/standin.out" 2>"$work/standin.err" &
standin_pid=$!
address=
for _ in $(seq 300); do
  address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$work/standin.out")
  [[ -n $address ]] && break
  kill -0 "$standin_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $address ]]; then
  echo "test-windows: the stand-in did not start:" >&2
  cat "$work/standin.err" >&2
  exit 1
fi
export FAMENU_WINE_TEST_SERVER="${address%:*},${address##*:}" FAMENU_WINE_TEST_SA_PASSWORD=$password

set +e
ctest --test-dir "$build" -j2 --output-on-failure --timeout 120 | tee "$work/ctest.log"
ctest_status=${PIPESTATUS[0]}
set -e

summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$work/ctest.log" || true)
if [[ -z $summary ]]; then
  echo "0 passed, 1 failed"
  exit 1
fi
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
skipped=$(grep -c '(Skipped)$' "$work/ctest.log" || true)
unexpected=$(bash "$root/scripts/check-skips.sh" "$work/ctest.log")
echo "$((total - failed - skipped)) passed, $((failed + unexpected)) failed"
if ((ctest_status != 0 || failed != 0 || unexpected != 0)); then
  exit 1
fi
