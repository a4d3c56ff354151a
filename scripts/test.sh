#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every check and test:
#   1. the formatting (scripts/check-format.sh);
#   2. the Linux build, warnings as errors, and its tests (ctest);
#   3. clang-tidy over that build (scripts/check-tidy.py);
#   4. the same tests once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
#   5. a minute of fuzzing of the Wine registry parser (scripts/fuzz.sh);
#   6. the Windows programs, cross-built, tested and packaged, under Wine (scripts/test-windows.sh);
#   7. clang-tidy over the Windows build, which alone compiles the Windows-only sources.
# A test that skips fails the run, the real SQL Server tests aside (see scripts/check-skips.sh).
# FAMENU_BUILD_DIR moves the Linux build (default build; the sanitizer build is beside it, -asan).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/setup.sh --wine
started=$SECONDS
stage() { echo "test: $1 ($((SECONDS - started)) s so far)"; }

stage "formatting"
bash scripts/check-format.sh

# A runtime folder of this run's own: a fixed name under /tmp could be made first by another user.
runtime=""
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  runtime=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime
fi
output=$(mktemp)
trap 'rm -f "$output"; [[ -z $runtime ]] || rm -rf "$runtime"' EXIT

# Builds into $1 with the CMake options that follow, then runs its tests.
build_and_test() {
  local dir=$1
  shift
  build_linux "$dir" -DFAMENU_WARNINGS_AS_ERRORS=ON "$@"
  ctest --test-dir "$dir" --output-on-failure -j2 | tee "$output"
  local unexpected
  unexpected=$(bash scripts/check-skips.sh "$output")
  if ((unexpected != 0)); then
    echo "test: $unexpected test(s) skipped that must run" >&2
    exit 1
  fi
}

build=${FAMENU_BUILD_DIR:-build}
stage "the Linux build and its tests"
build_and_test "$build" -DFAMENU_BUILD_BENCHMARKS=ON

stage "clang-tidy"
python3 scripts/check-tidy.py "$build"

stage "the tests under the sanitizers"
# A leak or an undefined operation ends the process with a report.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test "$build-asan" -DFAMENU_SANITIZE=ON
# libFuzzer sets AddressSanitizer up its own way; UndefinedBehaviorSanitizer's options stay.
unset ASAN_OPTIONS

stage "fuzzing the Wine registry parser"
bash scripts/fuzz.sh 60

stage "the Windows programs under Wine"
bash scripts/test-windows.sh "$build"
stage "clang-tidy over the Windows build"
python3 scripts/check-tidy.py build-win
stage "all passed"
