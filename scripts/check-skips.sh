#!/usr/bin/env bash
# Names every test that a ctest run skipped or did not run because it is disabled, on
# standard error, and prints on standard output how many of them should have run. The
# tests against a real SQL Server skip by design when none is named (FAMENU_TEST_SQLSERVER);
# any other skip, such as an end-to-end test on a machine without its desktop tools or a
# Windows test without the stand-in or the registry keys, and every disabled test (a
# GoogleTest DISABLED_ case, a ctest DISABLED property) means that part went untested, and
# the test commands count it as a failure.
#   scripts/check-skips.sh CTEST_OUTPUT
set -euo pipefail
output=${1:?usage: scripts/check-skips.sh CTEST_OUTPUT}

unexpected=0
while IFS=$'\t' read -r name why; do
  if [[ $why == Skipped && $name == RealSqlServerTest.* ]]; then
    echo "skipped by design (no SQL Server named): $name" >&2
  else
    echo "${why,,}, so not tested: $name" >&2
    unexpected=$((unexpected + 1))
  fi
done < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \((Skipped|Disabled)\)$/\1\t\2/p' "$output")
echo "$unexpected"
