#!/usr/bin/env bash
# Whole-trace benchmark: builds the benchmark in Release, traces a generated
# program of a million lines in-process (interpretation, trace file, drawing
# into an off-screen raster), then the same program through kerflow-cli,
# beside `wc -l` on the same file as the physical floor.
#
#   bash bench/trace_run.sh [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
lines="${1:-1000000}"
dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERFLOW_BUILD_APP=OFF \
  -DKERFLOW_BUILD_TESTS=OFF -DKERFLOW_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j2 --target trace_bench kerflow-cli >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
program="$work/bench.nc"

echo "== in-process trace"
"$dir/bench/trace_bench" --lines "$lines" --write "$program" --folder "$work"

echo "== wc -l (floor)"
/usr/bin/time -f "%e s, peak %M KiB" wc -l "$program"

echo "== kerflow-cli trace (load, trace, labels)"
/usr/bin/time -f "%e s, peak %M KiB" \
  "$dir/cli/kerflow-cli" trace "$program" --trace-file "$work/trace.bin"
