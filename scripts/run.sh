#!/usr/bin/env bash
# Builds the program, the command-line tool and the sample's writer, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tarnwick tarnwick-cli tarnwick_make_sample
exec build/app/tarnwick
