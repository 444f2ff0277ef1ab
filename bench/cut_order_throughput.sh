#!/usr/bin/env bash
# Conversion throughput in cut-ready order beside the standard conversion,
# and cut to size with a 1.5 mm kerf beside cut-ready order alone, in one
# run on the same generated drawing held in the page cache.
#
#   bash bench/cut_order_throughput.sh [SIZE_MB]     (default 50)
#
# Builds a Release kerflow-cli in build-bench, writes the drawing there
# (bench/make_big_dxf.py) and converts it to /dev/null three times in each
# mode, the modes taking turns; reports the best MB/s by the wall clock and
# by the converter's own CPU time, and the peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb="${1:-50}"
# shellcheck source=bench/release_cli.sh
source bench/release_cli.sh
drawing="$data/lw_${size_mb}mb.dxf"
[ -f "$drawing" ] || python3 bench/make_big_dxf.py "$drawing" --size-mb "$size_mb"
bytes=$(stat -c %s "$drawing")
mb=$(awk "BEGIN { printf \"%.1f\", $bytes / 1048576 }")
cat "$drawing" >/dev/null

report=$(mktemp)
trap 'rm -f "$report"' EXIT
now() { echo "${EPOCHREALTIME/,/.}"; }
declare -A best_wall best_cpu peak
modes=("standard" "cut-order" "cut-order+full" "to-size")
options() {
  case "$1" in
    standard) ;;
    cut-order) echo "--cut-order" ;;
    cut-order+full) echo "--cut-order --full-geometry" ;;
    to-size) echo "--cut-order --full-geometry --kerf 1.5" ;;
  esac
}
for round in 1 2 3; do
  for mode in "${modes[@]}"; do
    t0=$(now)
    # shellcheck disable=SC2046
    /usr/bin/time -v "$cli" convert "$drawing" -o /dev/null $(options "$mode") \
      2>"$report" >/dev/null
    t1=$(now)
    wall=$(awk "BEGIN { printf \"%.3f\", $t1 - $t0 }")
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.3f", s }' "$report")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$report")
    if [ -z "${best_wall[$mode]:-}" ] || awk "BEGIN { exit !($wall < ${best_wall[$mode]}) }"; then
      best_wall[$mode]=$wall
    fi
    if [ -z "${best_cpu[$mode]:-}" ] || awk "BEGIN { exit !($cpu < ${best_cpu[$mode]}) }"; then
      best_cpu[$mode]=$cpu
    fi
    peak[$mode]=$kb
  done
done
echo "drawing $(basename "$drawing"), $mb MB; load: $(uptime | sed 's/.*load average: //')"
printf '%-16s %10s %10s %10s %10s %10s\n' mode "wall s" "wall MB/s" "cpu s" \
  "cpu MB/s" "peak MB"
for mode in "${modes[@]}"; do
  printf '%-16s %10s %10s %10s %10s %10s\n' "$mode" "${best_wall[$mode]}" \
    "$(awk "BEGIN { printf \"%.0f\", $mb / ${best_wall[$mode]} }")" \
    "${best_cpu[$mode]}" \
    "$(awk "BEGIN { s = ${best_cpu[$mode]}; if (s < 0.01) s = 0.01; printf \"%.0f\", $mb / s }")" \
    "$(awk "BEGIN { printf \"%.1f\", ${peak[$mode]} / 1024 }")"
done
# Cut to size uses every core: the wall clock is what the operator waits for.
awk "BEGIN { printf \"to-size / cut-order+full: wall %.2f, cpu %.2f\\n\", \
  ${best_wall[to-size]} / ${best_wall[cut-order+full]}, \
  ${best_cpu[to-size]} / ${best_cpu[cut-order+full]} }"
