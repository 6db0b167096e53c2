#!/usr/bin/env bash
# Redraws the committed PNG icon sizes from tarnwick.svg; run after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tarnwick.svg -o "tarnwick-$size.png"
done
