#!/usr/bin/env bash
# Builds the 32-bit Windows programs (mingw-w64, against Qt 5.15 for Windows from
# scripts/qt-windows.sh) and tests them under Wine:
#   scripts/test-windows.sh LINUX_BUILD_DIR
# 1. the lower layer's Windows tests and the window tests (offscreen), with ctest, in a
#    64-bit prefix (a 32-bit program on 64-bit Windows: the registry's 32-bit view);
# 2. the packages (scripts/package-windows.sh), signed with a throw-away key in a software
#    token, the proof from their import tables that every file in them loads on Windows 7 SP1
#    (tests/windows/windows7_loading_test.py), every signature verified
#    (tests/windows/signing_test.py), the MSIs' tables read back (tests/windows/msi_tables_test.py),
#    one zip unzipped and driven end to end in a 32-bit prefix that reports Windows 7 SP1, on an
#    X server of its own (tests/e2e/wine_end_to_end_test.py), and its MSI installed, run,
#    upgraded and removed in that prefix and a 64-bit one (tests/e2e/wine_msi_test.py).
# LINUX_BUILD_DIR is a Linux build holding the SQL Server stand-in, which the programs
# reach through Wine's odbc32 -> the host's unixODBC -> FreeTDS. The Wine prefixes are
# thrown away and made anew on every run (build-win/wineprefix, never ~/.wine).
# Ends with the runs that Wine's teardown failure cut short, if any (cmake/wine-run.sh), and
# "N passed, N failed"; the exit code is non-zero on any failure, and a Python
# stage that ran no test at all counts as failed.
set -euo pipefail
linux_build=$(realpath "${1:?usage: scripts/test-windows.sh LINUX_BUILD_DIR}")
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD

standin=$linux_build/tools/sqlserver-standin/sqlserver-standin
[[ -x $standin ]] || { echo "test-windows: no stand-in at $standin (build the Linux tree first)" >&2; exit 1; }
FAMENU_EDITIONS=$(FAMENU_BUILD_DIR=$linux_build editions_program)
export FAMENU_EDITIONS  # the edition table for the end-to-end run

build=$root/build-win
bash scripts/build-windows.sh "$build"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
standin_pids=()  # every stand-in started, for the clean-up
work=$(mktemp -d)
# Every run that Wine's teardown failure cut short, listed in the summary (cmake/wine-run.sh).
export FAMENU_WINE_RERUNS=$work/wine-reruns
cleanup() {
  for pid in "${standin_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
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
bash cmake/wine-run.sh "$WINEPREFIX" "$build/bin/windows_registry_tests.exe" --list-registry-keys \
  >"$work/keys"
while IFS=$'\t' read -r view key display_name; do
  "$wine" reg add "HKLM\\$key" /v DisplayName /t REG_SZ /d "$display_name" "/reg:$view" /f >/dev/null
done <"$work/keys"
export FAMENU_TEST_REGISTRY_KEYS=1

# The SQL Server stand-in on a free port, with the sample data (in the order of its README).
# The password's ';' and '}' also prove the connection string quoting on this side.
password='Wine;2008}'
start_standin "$standin" "$work/standin" --listen 127.0.0.1:0 --sa-password "$password"
standin_pids+=("$standin_pid")
if ! address=$(standin_address "$work/standin" "$standin_pid"); then
  echo "test-windows: the stand-in did not start:" >&2
  cat "$work/standin.err" >&2
  exit 1
fi
export FAMENU_WINE_TEST_SERVER="${address%:*},${address##*:}" FAMENU_WINE_TEST_SA_PASSWORD=$password
# Where the scripted test driver takes its answers and records what it was given
# (tests/windows/log_on_win32_test.cpp).
export FAMENU_SCRIPTED_DRIVER_DIR=$work/scripted-driver

# One more stand-in per encryption setting and per server release it plays, each with data
# of its own (their tests repair), for the checks of what crosses the wire and of every
# release: FAMENU_WINE_TEST_SERVER_OFF, _LOGIN and _REQUIRED; _2000 ... _2019; _DROP,
# which cuts the connection at the survey's first read of QMDATA_003_2010; _SLOWBACKUP,
# whose backup of QMSYSTEM takes 20 seconds, for a cancel in the middle, and which words its
# messages as a Chinese server does: the cancel waits for progress read by number; and _PLAIN
# and _PLAIN2000 (a current release and 2000) with a password without '}', which the built-in
# "SQL Server" driver can take, in FAMENU_WINE_TEST_PLAIN_PASSWORD.
plain_password='Wine;2008'
export FAMENU_WINE_TEST_PLAIN_PASSWORD=$plain_password
settings=(off login required 2000 2005 2008 2012 2019 drop slowbackup plain plain2000)
declare -A setting_pids
for setting in "${settings[@]}"; do
  sa_password=$password
  case $setting in
    [0-9]*) option=(--server-version "$setting") ;;
    drop) option=(--drop QMDATA_003_2010) ;;
    slowbackup) option=(--delay '^BACKUP DATABASE \[QMSYSTEM=20000' --language 简体中文) ;;
    plain) option=() sa_password=$plain_password ;;
    plain2000) option=(--server-version 2000) sa_password=$plain_password ;;
    *) option=(--encryption "$setting") ;;
  esac
  start_standin "$standin" "$work/standin-$setting" --listen 127.0.0.1:0 --sa-password "$sa_password" "${option[@]}"
  standin_pids+=("$standin_pid")
  setting_pids[$setting]=$standin_pid
done
for setting in "${settings[@]}"; do
  if ! listening=$(standin_address "$work/standin-$setting" "${setting_pids[$setting]}"); then
    echo "test-windows: the stand-in for $setting did not start:" >&2
    cat "$work/standin-$setting.err" >&2
    exit 1
  fi
  export "FAMENU_WINE_TEST_SERVER_${setting^^}=${listening%:*},${listening##*:}"
done

# Two stand-ins without TLS that answer as browsers on UDP 1434 for the instance W7SQL, one
# at 127.0.0.2 (another machine) and one here: FAMENU_WINE_TEST_INSTANCE_ELSEWHERE and _HERE,
# with the password without '}', since the built-in driver's questions are asked of them.
for place in elsewhere here; do
  if [[ $place == elsewhere ]]; then host=127.0.0.2 typed='127.0.0.2\W7SQL'; else host=127.0.0.1 typed='(local)\W7SQL'; fi
  start_standin "$standin" "$work/standin-$place" --listen "$host:0" --sa-password "$plain_password" \
    --encryption off --browser "$host:1434" --instance W7SQL
  standin_pids+=("$standin_pid")
  if ! standin_address "$work/standin-$place" "$standin_pid" >/dev/null; then
    echo "test-windows: the named instance $typed did not start:" >&2
    cat "$work/standin-$place.err" >&2
    exit 1
  fi
  export "FAMENU_WINE_TEST_INSTANCE_${place^^}=$typed"
done

set +e
ctest --test-dir "$build" -j2 --output-on-failure --timeout 120 | tee "$work/ctest.log"
ctest_status=${PIPESTATUS[0]}

# The product as an administrator gets it: packaged, proven loadable on Windows 7 from its
# import tables, unzipped and driven end to end.
"$wineserver" -k 2>/dev/null
e2e_status=1
# Signed with a throw-away key in a software token made here, as a deployer's key on a token.
bash tests/windows/make_signing_key.sh "$work/signing-key"
source "$work/signing-key/signing.env"
if bash scripts/package-windows.sh "${signing_options[@]}" "$build"; then
  python=$(system_python)
  PYTHONDONTWRITEBYTECODE=1 "$python" tests/windows/windows7_loading_test.py dist/*-windows.zip 2>&1 |
    tee "$work/e2e.log"
  loading_status=${PIPESTATUS[0]}
  PYTHONDONTWRITEBYTECODE=1 "$python" tests/windows/signing_test.py --dist dist --key-dir "$work/signing-key" \
    --build "$build" 2>&1 | tee -a "$work/e2e.log"
  signing_status=${PIPESTATUS[0]}
  bash cmake/wine-run.sh "$build/wineprefix" "$build/bin/famenu-editions.exe" >"$work/editions"
  deployment_file=$(sed -n "s/^FAMENU_DEPLOYMENT_FILE:FILEPATH=//p" "$build/CMakeCache.txt")
  publisher=$(cmake -DFAMENU_DEPLOYMENT_FILE="$deployment_file" -DPRINT=company -P cmake/Deployment.cmake)
  PYTHONDONTWRITEBYTECODE=1 "$python" tests/windows/msi_tables_test.py --dist dist --editions "$work/editions" \
    --publisher "$publisher" 2>&1 | tee -a "$work/e2e.log"
  msi_status=${PIPESTATUS[0]}
  PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/wine_end_to_end_test.py \
    --package dist/famenu-repair-12-windows.zip --standin "$standin" --source-dir . 2>&1 |
    tee -a "$work/e2e.log"
  e2e_status=$((PIPESTATUS[0] | loading_status | signing_status | msi_status))
  PYTHONDONTWRITEBYTECODE=1 "$python" tests/e2e/wine_msi_test.py --dist dist --standin "$standin" \
    --source-dir . 2>&1 | tee -a "$work/e2e.log"
  e2e_status=$((PIPESTATUS[0] | e2e_status))
fi
set -e

# A skipped test is a failure, the real SQL Server tests aside (see scripts/check-skips.sh).
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$work/ctest.log" || true)
if [[ -z $summary ]]; then
  echo "0 passed, 1 failed"
  exit 1
fi
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
skipped=$(grep -c '(Skipped)$' "$work/ctest.log" || true)
unexpected=$(bash "$root/scripts/check-skips.sh" "$work/ctest.log")
e2e_passed=$(grep -cE ' \.\.\. ok$' "$work/e2e.log" 2>/dev/null || true)
e2e_failed=$(grep -cE ' \.\.\. (FAIL|ERROR|skipped.*)$' "$work/e2e.log" 2>/dev/null || true)
((e2e_status == 0 || e2e_failed > 0)) || e2e_failed=1
# Every Python stage reports "Ran N tests"; one that ran none proves nothing.
python_stages=5
stages_run=$(grep -cE '^Ran [1-9][0-9]* tests? in ' "$work/e2e.log" 2>/dev/null || true)
if ((stages_run != python_stages)); then
  echo "test-windows: $((python_stages - stages_run)) of the $python_stages Python stages ran no test" >&2
  e2e_failed=$((e2e_failed + python_stages - stages_run))
fi
if [[ -s $FAMENU_WINE_RERUNS ]]; then
  echo "test-windows: Wine's loader failed as a program ended, in $(wc -l <"$FAMENU_WINE_RERUNS") run(s):"
  sed 's/^/  /' "$FAMENU_WINE_RERUNS"
fi
echo "$((total - failed - skipped + e2e_passed)) passed, $((failed + unexpected + e2e_failed)) failed"
if ((ctest_status != 0 || failed + unexpected + e2e_failed != 0)); then
  exit 1
fi
