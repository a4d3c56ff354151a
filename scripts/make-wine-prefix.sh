#!/usr/bin/env bash
# Writes a minimal Wine machine hive, PREFIX_DIR/system.reg, in which EDITION_NAME of the suite
# is registered the way its 32-bit installer registers it in a 64-bit prefix (under
# Software\Wow6432Node). Wine is not run. For the demo and the end-to-end tests.
#   scripts/make-wine-prefix.sh PREFIX_DIR EDITION_NAME
# Or, for a real Wine prefix, only the keys to write (under HKLM, in the 32-bit view):
#   scripts/make-wine-prefix.sh --list-keys EDITION_NAME
# The product codes are read from src/welcome/deployment.h.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 PREFIX_DIR|--list-keys EDITION_NAME" >&2
  exit 2
fi
prefix=$1
edition=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
marker=';; Written by make-wine-prefix.sh'

mapfile -t codes < <(grep -oE '"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}"' \
  "$root/src/welcome/deployment.h" | tr -d '"')
if ((${#codes[@]} != 9)); then
  echo "make-wine-prefix: expected 9 product codes in src/welcome/deployment.h, found ${#codes[@]}" >&2
  exit 1
fi

# Which codes (1-9) each edition registers, as in kEditionProductCodes (edition_installed.h).
case "$edition" in
  W7.10 | W7.10SP) numbers=(1) ;;
  "W7.11(A)") numbers=(3 2) ;;
  W7.11) numbers=(2) ;;
  W7.11A) numbers=(3) ;;
  W7.12) numbers=(4) ;;
  Vela | Vela2.0 | "Vela(2.0)") numbers=(5) ;;
  W7.20) numbers=(6) ;;
  W7.20SP) numbers=(7) ;;
  W7.21) numbers=(8) ;;
  W7.30SP) numbers=(9) ;;
  *)
    echo "make-wine-prefix: unknown edition '$edition'" >&2
    exit 2
    ;;
esac

if [[ $prefix == --list-keys ]]; then
  for n in "${numbers[@]}"; do
    printf 'SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s\n' "${codes[n - 1]}"
  done
  exit 0
fi

hive="$prefix/system.reg"
if [[ -e "$hive" ]] && ! grep -qxF "$marker" "$hive"; then
  echo "make-wine-prefix: $hive exists and was not written by this script; not replacing it" >&2
  exit 1
fi

mkdir -p "$prefix"
now=$(date +%s)
{
  printf 'WINE REGISTRY Version 2\n'
  printf ';; All keys relative to REGISTRY\\\\Machine\n'
  printf '%s\n\n#arch=win64\n' "$marker"
  for n in "${numbers[@]}"; do
    printf '\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\%s] %s\n' \
      "${codes[n - 1]}" "$now"
    printf '"DisplayName"="W7 %s"\n' "$edition"
  done
} >"$hive.tmp"
mv "$hive.tmp" "$hive"
