#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60)
# from its stored corpus, as many side by side as there are cores (TARNWICK_FUZZ_JOBS, if set).
# A finding is copied to fuzz/crashes/<target>/, where the replay test keeps it as a regression
# case, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(archive inflate extract_plan search inflate_ahead archive_test dds sniff image_decode
  image_process merged chunks game_data bc1 bc3 bc7 texture content_scan)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# One fuzzer per core at a time; each writes to its own folder, and the reports follow in the
# order of the list once all have run.
fuzz_one() {
  local target=$1 work=$2
  mkdir -p "$work/corpus" "$work/artifacts"
  if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
      -timeout=30 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo 0 >"$work/status"
  else
    echo 1 >"$work/status"
  fi
}

at_once=${TARNWICK_FUZZ_JOBS:-$(nproc)}
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $at_once at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$at_once" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$target" "$runs/$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  work=$runs/$target
  echo "fuzz_$target:"
  if [ "$(cat "$work/status" 2>/dev/null)" != 0 ]; then
    echo "fuzz_$target found a problem:"
    tail -n 40 "$work/log"
    mkdir -p "fuzz/crashes/$target"
    cp "$work"/artifacts/* "fuzz/crashes/$target/" 2>/dev/null || true
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/log" || true
done
exit $status
