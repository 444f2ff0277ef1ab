#!/usr/bin/env bash
# Conversion and trace beside their floors, in one run, as ratios.
#
#   bash bench/floor_table.sh [--sizes "5 20 50 200"] [--repeat 3]
#                             [--before OTHER-kerflow-cli]
#                             [--before-bench OTHER-trace_bench]
#                             [--heavy-arcs]
#
# Builds a Release kerflow-cli and the floors in build-bench, generates
# realistic nesting drawings of the given sizes in MB (bench/make_big_dxf.py)
# and prints two tables:
#  - convert: `wc -l`, the bare scan (reads, splits lines, trims, parses
#    every value line as a number; bench/scan_floor.cpp), dxflib and libdime
#    parsing the same file (Debian's libdxflib-dev and libdime-dev, installed
#    and built here for this table only) and `kerflow-cli convert`;
#  - trace: the bare read of each drawing's program (reads and splits its
#    lines) and `kerflow-cli trace` into an 800x600 area, without and with
#    `--trace-file`, and the same trace in-process drawn into an 800x600
#    raster (bench/trace_bench.cpp, timed from the loaded program to the
#    finished line table, as the window does it).
# With --heavy-arcs the drawings have larger holes and more rounded outlines
# (make_big_dxf.py --heavy-arcs): about 26 chords per arc, 6.5 records per
# program line, the heavier trace of a real sheet of flanges.
# Every time is the best of --repeat runs from the page cache; "x floor" is
# the row's throughput divided by the floor's on the same file in this run.
# Peak is the largest resident memory of the runs. --before adds rows for
# another kerflow-cli (an earlier build) to compare within the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes="5 20 50 200"
repeat=3
before=""
before_bench=""
kind="lw"
make_args=()
while (($#)); do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --before) before="$(readlink -f "$2")"; shift 2 ;;
    --before-bench) before_bench="$(readlink -f "$2")"; shift 2 ;;
    --heavy-arcs) kind="heavy"; make_args=(--heavy-arcs); shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

# The foreign parsers are built for this table only.
bash scripts/install_missing.sh libdxflib-dev libdime-dev pkg-config python3 time

dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERFLOW_BUILD_APP=OFF \
  -DKERFLOW_BUILD_TESTS=OFF -DKERFLOW_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j2 --target kerflow-cli trace_bench >/dev/null
cli="$(readlink -f "$dir/cli/kerflow-cli")"
bench="$(readlink -f "$dir/bench/trace_bench")"
floor="$dir/floor"
mkdir -p "$floor"
g++ -O2 -std=c++20 bench/scan_floor.cpp -o "$floor/scan_floor"
# shellcheck disable=SC2046
g++ -O2 -std=c++17 bench/dxflib_parse.cpp $(pkg-config --cflags --libs dxflib) \
  -o "$floor/dxflib_parse"
# shellcheck disable=SC2046
g++ -O2 -std=c++17 bench/libdime_parse.cpp $(pkg-config --cflags --libs dime) \
  -o "$floor/libdime_parse" 2>/dev/null
data="$dir/bench-data"
mkdir -p "$data"

now() { echo "${EPOCHREALTIME/,/.}"; }
report=$(mktemp)
trap 'rm -f "$report" "$data/trace.bin"' EXIT

# measure CMD...: sets best (seconds) and peak (MB) over $repeat runs.
measure() {
  best=""
  peak=0
  for ((r = 0; r < repeat; r++)); do
    local t0 t1 s kb
    t0=$(now)
    /usr/bin/time -o "$report" -f "%M" "$@" >/dev/null 2>&1 || true
    t1=$(now)
    s=$(awk "BEGIN { printf \"%.4f\", $t1 - $t0 }")
    kb=$(tail -n 1 "$report")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
    if ((kb > peak)); then peak=$kb; fi
  done
  peak=$(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")
}

# measure_in_process TRACE_BENCH PROGRAM: the same, by the time and peak the
# benchmark reports for the trace alone.
measure_in_process() {
  best=""
  peak=0
  for ((r = 0; r < repeat; r++)); do
    local out s mb
    out=$("$1" --program "$2" --folder "$data" 2>/dev/null) || true
    s=$(awk '/^trace:/ { print $2 }' <<<"$out")
    mb=$(awk '/^memory:/ { for (i = 1; i <= NF; i++) if ($i == "peak") print $(i + 1) }' <<<"$out")
    [ -n "$s" ] || continue
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
    if awk "BEGIN { exit !($mb > $peak) }"; then peak=$mb; fi
  done
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)   repeat: best of $repeat"
echo
echo "convert (MB/s of the drawing; x floor = throughput / bare scan's)"
printf '%-8s %-26s %9s %10s %8s %9s\n' drawing tool seconds MB/s "x floor" "peak MB"
declare -A lines_of
for s in $sizes; do
  f="$data/${kind}_${s}mb.dxf"
  [ -f "$f" ] || python3 bench/make_big_dxf.py "$f" --size-mb "$s" "${make_args[@]}"
  mb=$(awk "BEGIN { printf \"%.2f\", $(stat -c %s "$f") / 1048576 }")
  cat "$f" >/dev/null
  rows=("wc -l|wc -l $f"
        "bare scan|$floor/scan_floor $f"
        "dxflib parse|$floor/dxflib_parse $f"
        "libdime parse|$floor/libdime_parse $f"
        "kerflow-cli convert|$cli convert $f -o /dev/null")
  [ -n "$before" ] && rows+=("kerflow-cli convert before|$before convert $f -o /dev/null")
  floor_s=""
  for row in "${rows[@]}"; do
    name="${row%%|*}"
    # shellcheck disable=SC2086
    measure ${row#*|}
    [ "$name" = "bare scan" ] && floor_s=$best
    ratio="-"
    [ -n "$floor_s" ] && ratio=$(awk "BEGIN { printf \"%.2f\", $floor_s / $best }")
    printf '%-8s %-26s %9s %10s %8s %9s\n' "${s}MB" "$name" "$best" \
      "$(awk "BEGIN { printf \"%.0f\", $mb / $best }")" "$ratio" "$peak"
  done
  "$cli" convert "$f" -o "$data/${kind}_${s}mb.iso" 2>/dev/null
  lines_of[$s]=$(wc -l <"$data/${kind}_${s}mb.iso")
done

echo
echo "trace of each drawing's program (M lines/s; x floor = throughput / bare read's)"
printf '%-8s %9s %-30s %9s %10s %8s %9s\n' program lines tool seconds "M lines/s" \
  "x floor" "peak MB"
for s in $sizes; do
  p="$data/${kind}_${s}mb.iso"
  n=${lines_of[$s]}
  cat "$p" >/dev/null
  rows=("bare read|$floor/scan_floor --lines $p"
        "kerflow-cli trace|$cli trace $p"
        "kerflow-cli trace --trace-file|$cli trace $p --trace-file $data/trace.bin")
  [ -n "$before" ] && rows+=("before: trace --trace-file|$before trace $p --trace-file $data/trace.bin")
  rows+=("in-process, 800x600 raster|@$bench")
  [ -n "$before_bench" ] && rows+=("before: in-process raster|@$before_bench")
  floor_s=""
  for row in "${rows[@]}"; do
    name="${row%%|*}"
    cmd="${row#*|}"
    if [ "${cmd:0:1}" = "@" ]; then
      measure_in_process "${cmd:1}" "$p"
    else
      # shellcheck disable=SC2086
      measure $cmd
    fi
    [ "$name" = "bare read" ] && floor_s=$best
    ratio=$(awk "BEGIN { printf \"%.2f\", $floor_s / $best }")
    printf '%-8s %9s %-30s %9s %10s %8s %9s\n' "${s}MB" "$n" "$name" "$best" \
      "$(awk "BEGIN { printf \"%.2f\", $n / $best / 1e6 }")" "$ratio" "$peak"
  done
done
echo
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
