# shellcheck shell=bash
# What the scripts share; sourced, never run:  source "$(dirname "$0")/lib.sh"
# Paths are taken from the project's folder, where the scripts work.

famenu_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The system's python3, which has the accessibility (Atspi) bindings the desktop tests use.
system_python() {
  PATH="/usr/bin:$PATH" command -v python3
}

# Configures the Linux build in DIR (RelWithDebInfo) and builds it, or only the targets given;
# arguments that start with -D are CMake options. The build's output goes to standard error.
#   build_linux DIR [-DOPTION=VALUE | TARGET]...
build_linux() {
  local dir=$1 options=() targets=() argument
  shift
  for argument in "$@"; do
    if [[ $argument == -D* ]]; then options+=("$argument"); else targets+=(--target "$argument"); fi
  done
  cmake -S "$famenu_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}" >&2
}

# The Windows programs built into DIR and packaged into dist/, one zip per edition.
build_windows_packages() {
  bash "$famenu_root/scripts/build-windows.sh" "$1" >&2
  bash "$famenu_root/scripts/package-windows.sh" "$1" >&2
}

# The Linux build's famenu-editions (tools/edition-table), which prints the edition table and
# the product codes from the data the programs are built with. FAMENU_EDITIONS names it;
# otherwise it is taken from FAMENU_BUILD_DIR (default build).
editions_program() {
  local program=${FAMENU_EDITIONS:-${FAMENU_BUILD_DIR:-build}/tools/edition-table/famenu-editions}
  [[ $program == /* ]] || program=$famenu_root/$program
  if [[ ! -x $program ]]; then
    echo "$program is not built: cmake --build ${FAMENU_BUILD_DIR:-build} --target famenu-editions" >&2
    return 1
  fi
  echo "$program"
}

# Starts the SQL Server stand-in STANDIN with the sample data and the options given, its
# output in OUTPUT.out and OUTPUT.err; sets standin_pid.
#   start_standin STANDIN OUTPUT [OPTION]...
start_standin() {
  local standin=$1 output=$2
  shift 2
  "$standin" "$@" --script "$famenu_root/sample-data/qmsystem.sql" \
    --script "$famenu_root/sample-data/accounts.sql" >"$output.out" 2>"$output.err" &
  # shellcheck disable=SC2034  # the caller's
  standin_pid=$!
}

# Prints HOST:PORT once the stand-in started with OUTPUT listens; fails when it ended
# before, or after 30 s (its error output is in OUTPUT.err).
#   standin_address OUTPUT PID
standin_address() {
  local output=$1 pid=$2 address
  for _ in $(seq 300); do
    address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$output.out")
    [[ -n $address ]] && { echo "$address"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A screen of its own for a program shown from a machine without one: Xvfb on a free display
# that only holders of a fresh cookie may use, and x11vnc showing it on 127.0.0.1:PORT to
# whoever gives a fresh password. Loopback alone is not enough: every user of the machine
# reaches it. Exports DISPLAY and XAUTHORITY (a file in WORK, a private folder); sets
# xvfb_pid, vnc_pid and vnc_password.
#   start_private_display WORK PORT
start_private_display() {
  local work=$1 port=$2 cookie
  cookie=$(mcookie)
  export XAUTHORITY=$work/Xauthority
  # The server takes every cookie of its -auth file, whichever display an entry names; the
  # entry for the display it picks is added once the number is known, for the clients.
  (umask 077 && xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$XAUTHORITY" \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  # shellcheck disable=SC2034  # the caller's
  xvfb_pid=$!
  for _ in $(seq 300); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; return 1; }
  DISPLAY=:$(<"$work/display")
  export DISPLAY
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  # VNC reads 8 characters of a password.
  vnc_password=$(head -c 6 /dev/urandom | base64 | tr '+/' 'xy')
  (umask 077 && x11vnc -storepasswd "$vnc_password" "$work/vncpasswd" >/dev/null 2>&1)
  x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -rfbport "$port" -rfbauth "$work/vncpasswd" \
    -forever -quiet >"$work/x11vnc.log" 2>&1 &
  # shellcheck disable=SC2034  # the caller's
  vnc_pid=$!
}
