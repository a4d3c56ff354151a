#!/usr/bin/env bash
# Installs what is missing, builds, and runs one edition of the tool against the SQL
# Server stand-in with the sample data.
#   scripts/demo.sh [EDITION]     a deliverable's suffix, such as 12 (the default) or 30sp
# With no display the tool shows itself over VNC on 127.0.0.1:5900, behind a password it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

edition=${1:-12}
readonly sa_password="W7demo"
exe=famenu-repair-$edition

bash scripts/setup.sh
build=${FAMENU_BUILD_DIR:-build}
# The editions as the programs are built: the argument names one of their deliverables.
build_linux "$build" famenu-editions
FAMENU_EDITIONS=$(editions_program)
export FAMENU_EDITIONS  # for make-wine-prefix.sh
edition_name=$("$FAMENU_EDITIONS" | awk -F'\t' -v exe="$exe" '$1 == exe { print $2 }')
if [[ -z $edition_name ]]; then
  suffixes=$("$FAMENU_EDITIONS" | cut -f1 | sed 's/^famenu-repair-//' | paste -sd'|')
  echo "usage: $0 [$suffixes]" >&2
  exit 2
fi
build_linux "$build" "$exe" sqlserver-standin

work=$(mktemp -d /tmp/famenu-demo.XXXXXX)
standin_pid="" xvfb_pid="" vnc_pid=""
cleanup() {
  local pid
  for pid in "$vnc_pid" "$xvfb_pid" "$standin_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# The stand-in on the default port when it is free, else on any free port.
standin=$build/tools/sqlserver-standin/sqlserver-standin
start_standin "$standin" "$work/standin" --listen 127.0.0.1:1433 --sa-password "$sa_password" \
  --log "$work/standin.log"
if standin_address "$work/standin" "$standin_pid" >/dev/null; then
  server_box="(local)"
else
  start_standin "$standin" "$work/standin" --listen 127.0.0.1:0 --sa-password "$sa_password" \
    --log "$work/standin.log"
  address=$(standin_address "$work/standin" "$standin_pid") || { cat "$work/standin.err" >&2; exit 1; }
  server_box="127.0.0.1,${address##*:}"
fi

# A throw-away Wine-style prefix in which this edition is registered as installed.
bash scripts/make-wine-prefix.sh "$work/wineprefix" "$edition_name"
export WINEPREFIX="$work/wineprefix"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # A screen of its own, shown over VNC on the loopback address only and behind a password
  # (Qt's own VNC platform would listen on every interface, with none).
  start_private_display "$work" 5900
  cat <<MSG

  No display here: the tool shows itself over VNC on 127.0.0.1:5900, password $vnc_password
  On this machine:     vncviewer 127.0.0.1:5900
  From another one:    ssh -L 5900:127.0.0.1:5900 $(id -un)@$(hostname -f 2>/dev/null || hostname)
                       then vncviewer 127.0.0.1:5900 there
MSG
fi
cat <<MSG

  $exe (edition $edition_name) against the SQL Server stand-in.
  Server box: $server_box     SA password: $sa_password
  Account set [001] year 2008 needs a repair: choose 3 as the latest closed month.

MSG
"$build/src/$exe"
