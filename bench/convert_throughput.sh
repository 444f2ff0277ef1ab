#!/usr/bin/env bash
# Conversion throughput of kerflow-cli on large drawings, beside wc -l on the
# same files as the floor of merely reading them.
#
#   bash bench/convert_throughput.sh [SIZE_MB]     (default 50)
#
# Builds a Release kerflow-cli in build-bench, writes the drawings there
# (LWPOLYLINE and R12 POLYLINE variants, and a quarter-size LWPOLYLINE one to
# show that memory does not grow with the drawing), converts each to
# /dev/null and reports MB/s and peak resident memory.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb="${1:-50}"
# shellcheck source=bench/release_cli.sh
source bench/release_cli.sh

make_drawing() {  # name size_mb [--r12]
  local file="$data/$1.dxf"
  if [ ! -f "$file" ]; then
    python3 bench/make_big_dxf.py "$file" --size-mb "$2" ${3:-}
  fi
  echo "$file"
}

quarter=$(awk "BEGIN { print $size_mb / 4 }")
files=(
  "$(make_drawing "lw_${size_mb}mb" "$size_mb")"
  "$(make_drawing "r12_${size_mb}mb" "$size_mb" --r12)"
  "$(make_drawing "lw_${quarter}mb" "$quarter")"
)

now() { echo "${EPOCHREALTIME/,/.}"; }
peak_kb() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
cpu_s() {  # user + system time of a /usr/bin/time -v report
  awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.3f", s }' "$1"
}

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# conv MB/s is by the wall clock, cpu MB/s by the converter's own CPU time
# (the fairer figure on a machine that other work shares).
printf '%-22s %8s %10s %10s %10s %10s %10s %10s\n' drawing MB lines \
  "wc -l MB/s" "conv MB/s" "cpu MB/s" "conv s" "peak MB"
for f in "${files[@]}"; do
  bytes=$(stat -c %s "$f")
  mb=$(awk "BEGIN { printf \"%.1f\", $bytes / 1048576 }")
  cat "$f" >/dev/null  # both runs read from the page cache
  t0=$(now)
  lines=$(wc -l <"$f")
  t1=$(now)
  /usr/bin/time -v "$cli" convert "$f" -o /dev/null 2>"$report"
  t2=$(now)
  wc_s=$(awk "BEGIN { printf \"%.3f\", $t1 - $t0 }")
  conv_s=$(awk "BEGIN { printf \"%.3f\", $t2 - $t1 }")
  peak=$(peak_kb "$report")
  cpu=$(cpu_s "$report")
  printf '%-22s %8s %10s %10s %10s %10s %10s %10s\n' "$(basename "$f")" "$mb" \
    "$lines" \
    "$(awk "BEGIN { s = $wc_s; if (s < 0.001) s = 0.001; printf \"%.0f\", $mb / s }")" \
    "$(awk "BEGIN { s = $conv_s; if (s < 0.001) s = 0.001; printf \"%.0f\", $mb / s }")" \
    "$(awk "BEGIN { s = $cpu; if (s < 0.01) s = 0.01; printf \"%.0f\", $mb / s }")" \
    "$conv_s" "$(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")"
done
