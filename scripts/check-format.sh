#!/usr/bin/env bash
# Fails when any C++ file of the project differs from what .clang-format makes of it.
#   scripts/check-format.sh          check, naming every file that differs
#   scripts/check-format.sh --fix    reformat those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differing=()
for f in "${files[@]}"; do
  clang-format "$f" | cmp -s - "$f" || differing+=("$f")
done
if ((${#differing[@]})); then
  printf 'format: differs: %s\n' "${differing[@]}" >&2
  echo "format: scripts/check-format.sh --fix reformats them" >&2
  exit 1
fi
echo "format: all ${#files[@]} files as .clang-format wants them"
