#!/usr/bin/env bash
# Fuzzes the Wine registry file parser with libFuzzer for a bounded time, starting from the
# fixture hives, under AddressSanitizer and UndefinedBehaviorSanitizer, with its memory
# capped. Fails on a crash, a sanitizer report, an input that takes too long or too much
# memory; the input that did it is kept in the build folder and named.
#   scripts/fuzz.sh [SECONDS]     default 60; FAMENU_FUZZ_BUILD_DIR moves the build (build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FAMENU_FUZZ_BUILD_DIR:-build-fuzz}

# Configured whole with clang; only the fuzz target is built.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFAMENU_WARNINGS_AS_ERRORS=ON -DFAMENU_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_wine_registry -j"$(nproc)"
target=$(find "$build" -type f -name fuzz_wine_registry -perm -u+x | head -n1)

# A fresh corpus each run, seeded with the fixtures, so that the tree is never written to.
work="$build/fuzz-run"
rm -rf "$work" && mkdir -p "$work/corpus" "$work/findings"
cp tests/registry/fixtures/*.reg "$work/corpus/"

# Inputs up to 64 KB reach deep and long key lines; 1 GB of memory and 10 s per input are
# far beyond what any input of that size may cost.
# The target aborts on an undefined operation (-fno-sanitize-recover); the caller's
# UBSAN_OPTIONS are kept, with a stack trace unless they say otherwise. A report that got
# through anyway still fails the run.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "fuzz: the Wine registry parser for $seconds s"
if ! "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -malloc_limit_mb=1024 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1 ||
  grep -q 'runtime error:' "$work/log"; then
  tail -n 60 "$work/log" >&2
  echo "fuzz: failed; the input is in $work/findings: $(ls "$work/findings")" >&2
  exit 1
fi
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/log" | sed 's/^/fuzz: /'
