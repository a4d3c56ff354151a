#!/usr/bin/env bash
# Runs a Windows test executable under Wine: wine-run.sh PREFIX [--dll-dir DIR]... EXE [ARGS...]
# The prefix is created on first use (one creator at a time); the compiler's runtime DLLs
# and every --dll-dir (Qt's bin folder) are on Wine's DLL search path; and the console's
# CRLF line ends become LF so ctest and the GoogleTest listing parser read the output.
set -uo pipefail
prefix=$1
shift
dll_dirs=(
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
)
while [[ ${1:-} == --dll-dir ]]; do
  dll_dirs+=("$2")
  shift 2
done
winepath=
for dir in "${dll_dirs[@]}"; do
  winepath+="Z:${dir//\//\\};"
done
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEPATH=$winepath
wine_dir=/usr/lib/wine

if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/system.reg ]]; then
      "$wine_dir/wine64" wineboot -i >/dev/null 2>&1
      "$wine_dir/wineserver" -w
    fi
  ) 9>"$prefix.lock"
fi

# Wine's server and system processes (services, explorer, ...) outlive a program by
# seconds; started by the test program they would inherit its output and hold the pipe,
# and so ctest's wait, open. Started here they hold nothing (cheap when they run already).
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1
"$wine_dir/wine64" "$@" | tr -d '\r'
