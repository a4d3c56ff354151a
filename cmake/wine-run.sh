#!/usr/bin/env bash
# Runs a Windows test executable under Wine: wine-run.sh PREFIX [--dll-dir DIR]... EXE [ARGS...]
# The prefix is created on first use (one creator at a time); the compiler's runtime DLLs
# and every --dll-dir (Qt's bin folder) are on Wine's DLL search path; and the console's
# CRLF line ends become LF so ctest and the GoogleTest listing parser read the output.
# A program that fails says how: its exit status, what that status means when Wine itself
# could not start or run it, and Wine's own error messages of that run.
# FAMENU_WINE_RERUNS names a file to which every run that Wine's teardown failure cut short
# (below) is added, one line each, with the program's name; scripts/test-windows.sh lists it.
set -uo pipefail
prefix=$1
shift
dll_dirs=(
  "$(dirname "$(i686-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(i686-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
)
while [[ ${1:-} == --dll-dir ]]; do
  dll_dirs+=("$2")
  shift 2
done
winepath=
for dir in "${dll_dirs[@]}"; do
  winepath+="Z:${dir//\//\\};"
done
# Wine's error channel is on whatever the caller chose (a quiet WINEDEBUG=-all would hide why
# a program failed): its messages are kept apart from the program's output and shown only on
# a failure.
export WINEPREFIX=$prefix WINEDEBUG=err+all,fixme-all WINEPATH=$winepath
wine_dir=${FAMENU_WINE_DIR:-/usr/lib/wine}  # a stub's folder in tests/windows/wine_run_test.py

if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/system.reg ]]; then
      # Without the DLL folders: the mingw runtime's folder holds a 32-bit zlib1.dll, which
      # Wine's own user32 would load instead of its own, and the new prefix ends half made.
      env -u WINEPATH "$wine_dir/wine64" wineboot -i >/dev/null 2>&1
      "$wine_dir/wineserver" -w
    fi
  ) 9>"$prefix.lock"
fi

# Wine's server and system processes (services, explorer, ...) outlive a program by
# seconds; started by the test program they would inherit its output and hold the pipe,
# and so ctest's wait, open. Started here they hold nothing (cheap when they run already).
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1

# The program's output is kept until it has ended, so that a second run (below) never
# doubles it for ctest or the GoogleTest listing parser.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
program=$(basename "$1")
teardown_failed() {
  echo "wine-run: Wine's loader failed as $program ended (glibc's _dl_fini assertion); $1" >&2
  if [[ -n ${FAMENU_WINE_RERUNS:-} ]]; then
    echo "$program ${*:2}: $1" >>"$FAMENU_WINE_RERUNS"
  fi
}
for attempt in 1 2; do
  "$wine_dir/wine64" "$@" >"$output" 2>"$errors"
  status=$?
  # Now and then Wine's host process fails inside glibc as it ends, after the Windows
  # program has finished ("Inconsistency detected by ld.so: dl-fini.c ... _dl_fini:
  # Assertion ... failed", exit status 127): a race in Wine's process teardown, not the
  # program's doing, and the program's own exit status is lost with it. A verdict that
  # GoogleTest printed stands (one failed case fails the run); only a run that printed
  # none is run once more. Each is said, and listed.
  if ((status != 127 || attempt == 2)) || ! grep -q '^Inconsistency detected by ld.so: dl-fini.c' "$errors"; then
    break
  fi
  if grep -q '^\[  FAILED  \]' "$output"; then
    teardown_failed "it printed a failure, which stands" "${@:2}"
    status=1
  elif grep -q '^\[  PASSED  \]' "$output"; then
    teardown_failed "it printed that every case passed, which stands" "${@:2}"
    status=0
  else
    teardown_failed "it printed no verdict: running it once more" "${@:2}"
    continue
  fi
  break
done
tr -d '\r' <"$output"

wine_message='^[0-9a-f]{4}:(err|fixme|warn|trace):'
if ((status == 0)); then
  grep -Ev "$wine_message" "$errors" | tr -d '\r' >&2
  exit 0
fi
case $status in
  53) meaning="Wine could not start it: a DLL it needs was not found (c0000135)" ;;
  5) meaning="it crashed: access violation (c0000005)" ;;
  126 | 127) meaning="Wine itself failed (see its messages above)" ;;
  *) meaning="" ;;
esac
{
  tr -d '\r' <"$errors"
  echo "wine-run: $program ended with exit status $status${meaning:+: $meaning}"
} >&2
exit "$status"
