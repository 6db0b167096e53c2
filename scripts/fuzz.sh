#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60)
# from its stored corpus. A finding is copied to fuzz/crashes/<target>/, where the replay test
# keeps it as a regression case, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(archive inflate extract_plan search inflate_ahead archive_test dds sniff image_decode
  image_process merged)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "fuzzing $target for ${seconds}s"
  if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
      -timeout=30 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo "fuzz_$target found a problem:"
    tail -n 40 "$work/log"
    mkdir -p "fuzz/crashes/$target"
    cp "$work"/artifacts/* "fuzz/crashes/$target/" 2>/dev/null || true
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/log" || true
  rm -rf "$work"
done
exit $status
