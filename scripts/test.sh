#!/usr/bin/env bash
# Builds everything twice, normally and with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test in both builds; a third build with ThreadSanitizer runs the tests that
# start threads. GUI tests get a virtual display when there is none. The Windows programs are
# cross-built and tested under Wine as well.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target tarnwick_thread_tests

source scripts/with_display.sh

ctest_in() {
  local dir=$1
  shift
  with_display ctest --test-dir "$dir" --output-on-failure --timeout 900 "$@"
}

# A short run of each fuzzer first, so that the test summaries close the output; the long
# runs are `bash scripts/fuzz.sh SECONDS` by hand.
bash scripts/fuzz.sh 60

# Windows: the libraries cross-built from Debian's sources (cached outside the clone), the
# programs, their test suites under Wine, the command-line tool against the Linux one, both
# window tests on a virtual display and the installer, in and out again.
# The Linux tool to compare with comes from the normal build.
TARNWICK_HOST_BUILD=build bash scripts/build-windows.sh --window

ctest_in build
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests of the window: the toolkit's libraries keep memory until exit, so their leak reports
# are not ours. Everything else runs with leak detection.
ASAN_OPTIONS=detect_leaks=0 ctest_in build-sanitize -L gui
ctest_in build-sanitize -LE gui
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest_in build-tsan -L threads

