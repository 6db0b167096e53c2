#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs every figure: opening, stored and
# compressed extraction, memory, the scaling of test, extract and grep with their jobs, and the
# window under a virtual display when there is none. Under taskset, figure 10 shows the curve of
# as many cores as the process may use: taskset -c 0-3 scripts/bench.sh.
# Not part of the tests. Synthetic archives go to $TARNWICK_BENCH_DIR (default /var/tmp, which
# must be a disk and have about 4 GiB free) and are deleted afterwards. The printed figures are
# kept in build-bench/bench-results.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_GUI=ON \
  -DTARNWICK_SANITIZE=OFF -DTARNWICK_FUZZ=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target tarnwick_bench tarnwick_bench_window tarnwick-cli

source scripts/with_display.sh

results=build-bench/bench-results.txt
{
  echo "tarnwick benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  build-bench/bench/tarnwick_bench
  with_display build-bench/bench/tarnwick_bench_window
} 2>&1 | tee "$results"
