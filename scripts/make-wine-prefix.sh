#!/usr/bin/env bash
# Writes a minimal Wine machine hive, PREFIX_DIR/system.reg, in which EDITION_NAME of the suite
# is registered the way its 32-bit installer registers it in a 64-bit prefix (under
# Software\Wow6432Node). Wine is not run. For the demo and the end-to-end tests.
#   scripts/make-wine-prefix.sh PREFIX_DIR EDITION_NAME
# Or, for a real Wine prefix, only the keys to write (under HKLM, in the 32-bit view):
#   scripts/make-wine-prefix.sh --list-keys EDITION_NAME
# The product codes are asked from famenu-editions (tools/edition-table; FAMENU_EDITIONS names
# it, otherwise it is taken from FAMENU_BUILD_DIR, default build).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if (($# != 2)); then
  echo "usage: $0 PREFIX_DIR|--list-keys EDITION_NAME" >&2
  exit 2
fi
prefix=$1
edition=$2
marker=';; Written by make-wine-prefix.sh'

# The edition's product codes, in the order the installed-edition gate reads them.
editions=$(editions_program)
mapfile -t codes < <("$editions" --product-codes | awk -F'\t' -v name="$edition" \
  '$1 == name { for (i = 2; i <= NF; i++) print $i }')
if ((${#codes[@]} == 0)); then
  echo "make-wine-prefix: unknown edition '$edition'" >&2
  exit 2
fi

if [[ $prefix == --list-keys ]]; then
  for code in "${codes[@]}"; do
    printf 'SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s\n' "$code"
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
  for code in "${codes[@]}"; do
    printf '\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\%s] %s\n' \
      "$code" "$now"
    printf '"DisplayName"="W7 %s"\n' "$edition"
  done
} >"$hive.tmp"
mv "$hive.tmp" "$hive"
