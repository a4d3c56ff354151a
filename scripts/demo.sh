#!/usr/bin/env bash
# Installs what is missing, builds, and runs one edition of the tool against the SQL
# Server stand-in with the sample data.
#   scripts/demo.sh [10sp|11a|12|vela20|20sp|21|30sp]     (default: 12)
# With no display the tool shows itself over VNC (port 5900).
set -euo pipefail
cd "$(dirname "$0")/.."

edition=${1:-12}
case "$edition" in
  10sp|11a|12|vela20|20sp|21|30sp) ;;
  *) echo "usage: $0 [10sp|11a|12|vela20|20sp|21|30sp]" >&2; exit 2 ;;
esac
readonly sa_password="W7demo"
exe=famenu-repair-$edition

bash scripts/setup.sh
build=${FAMENU_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$exe" sqlserver-standin

work=$(mktemp -d /tmp/famenu-demo.XXXXXX)
standin_pid=""
cleanup() {
  [[ -n "$standin_pid" ]] && kill "$standin_pid" 2>/dev/null && wait "$standin_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# The stand-in on the default port when it is free, else on any free port.
start_standin() {
  local listen=$1
  "$build/tools/sqlserver-standin/sqlserver-standin" --listen "$listen" --sa-password "$sa_password" \
    --script sample-data/qmsystem.sql --script sample-data/accounts.sql --log "$work/standin.log" >"$work/standin.out" 2>&1 &
  standin_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^listening on ' "$work/standin.out" 2>/dev/null && return 0
    kill -0 "$standin_pid" 2>/dev/null || { standin_pid=""; return 1; }
    sleep 0.1
  done
  return 1
}
if start_standin 127.0.0.1:1433; then
  server_box="(local)"
else
  start_standin 127.0.0.1:0 || { cat "$work/standin.out" >&2; exit 1; }
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/standin.out")
  server_box="127.0.0.1,$port"
fi

# A throw-away Wine-style prefix in which this edition is registered as installed.
edition_name=$(sed -n "s/^ *\"$edition|\([^|]*\)|.*/\1/p" src/editions/editions.cmake)
bash scripts/make-wine-prefix.sh "$work/wineprefix" "$edition_name"
export WINEPREFIX="$work/wineprefix"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM="vnc:size=1024x768:port=5900"
  echo "No display: connect a VNC viewer to $(hostname -I 2>/dev/null | awk '{print $1}'):5900"
fi
cat <<MSG

  $exe (edition $edition_name) against the SQL Server stand-in.
  Server box: $server_box     SA password: $sa_password
  Account set [001] year 2008 needs a repair: choose 3 as the latest closed month.

MSG
"$build/src/$exe"
