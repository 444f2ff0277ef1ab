#!/usr/bin/env bash
# Redrawing a zoomed view of a million segments from the segments kept in
# memory (the whole drawing in sight, 4 and 32 times zoomed), a pick at
# zoom, and the caret move and click on the line table with and without its
# look-up aid. Builds the benchmark in Release first.
#
#   bash bench/zoom_redraw.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERFLOW_BUILD_APP=OFF \
  -DKERFLOW_BUILD_TESTS=OFF -DKERFLOW_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j2 --target zoom_bench >/dev/null
"$dir/bench/zoom_bench" "$@"
