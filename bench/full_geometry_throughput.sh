#!/usr/bin/env bash
# Full-geometry conversion throughput beside the standard mode, on the same
# drawing in one run: a generated drawing made mostly of splines and block
# references (bench/make_curves_dxf.py), and any further drawings given.
#
#   bash bench/full_geometry_throughput.sh [SIZE_MB] [DRAWING...]   (default 20)
#
# Builds a Release kerflow-cli in build-bench, converts each drawing to
# /dev/null in both modes (best of three runs each) and reports MB/s by the
# wall clock and by the converter's CPU time, the program's length, and the
# peak resident memory, with wc -l on the same file as the floor.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb="${1:-20}"
shift || true
# shellcheck source=bench/release_cli.sh
source bench/release_cli.sh
generated="$data/curves_${size_mb}mb.dxf"
[ -f "$generated" ] ||
  python3 bench/make_curves_dxf.py "$generated" --size-mb "$size_mb"
files=("$generated" "$@")

now() { echo "${EPOCHREALTIME/,/.}"; }
report=$(mktemp)
program=$(mktemp)
trap 'rm -f "$report" "$program"' EXIT

# One mode, best of three: prints "wall_s cpu_s peak_kb program_lines".
measure() {  # file [option]
  local best_wall="" best_cpu="" peak="" lines=""
  for _ in 1 2 3; do
    local t0 t1 wall cpu
    t0=$(now)
    /usr/bin/time -v "$cli" convert "$1" ${2:-} -o "$program" 2>"$report" \
      >/dev/null
    t1=$(now)
    wall=$(awk "BEGIN { printf \"%.3f\", $t1 - $t0 }")
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 }
                      END { printf "%.3f", s }' "$report")
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$report")
    lines=$(wc -l <"$program")
    if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then
      best_wall=$wall
    fi
    if [ -z "$best_cpu" ] || awk "BEGIN { exit !($cpu < $best_cpu) }"; then
      best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu $peak $lines"
}

rate() {  # mb seconds
  awk "BEGIN { s = $2; if (s < 0.001) s = 0.001; printf \"%.0f\", $1 / s }"
}

echo "load: $(uptime)"
printf '%-28s %6s %8s %-9s %9s %9s %9s %8s %9s\n' drawing MB "wc MB/s" mode \
  "MB/s" "cpu MB/s" "blocks" "peak MB" "ratio"
for f in "${files[@]}"; do
  bytes=$(stat -c %s "$f")
  mb=$(awk "BEGIN { printf \"%.1f\", $bytes / 1048576 }")
  cat "$f" >/dev/null  # every run reads from the page cache
  t0=$(now)
  wc -l <"$f" >/dev/null
  t1=$(now)
  wc_rate=$(rate "$mb" "$(awk "BEGIN { print $t1 - $t0 }")")
  read -r s_wall s_cpu s_peak s_lines <<<"$(measure "$f")"
  read -r f_wall f_cpu f_peak f_lines <<<"$(measure "$f" --full-geometry)"
  for mode in standard full; do
    if [ $mode = standard ]; then
      wall=$s_wall cpu=$s_cpu peak=$s_peak lines=$s_lines ratio=1
    else
      wall=$f_wall cpu=$f_cpu peak=$f_peak lines=$f_lines
      ratio=$(awk "BEGIN { c = $s_cpu; if (c < 0.001) c = 0.001;
                           printf \"%.1f\", $f_cpu / c }")
    fi
    printf '%-28s %6s %8s %-9s %9s %9s %9s %8s %9s\n' "$(basename "$f")" \
      "$mb" "$wc_rate" "$mode" "$(rate "$mb" "$wall")" "$(rate "$mb" "$cpu")" \
      "$lines" "$(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")" "$ratio"
  done
done
echo "ratio: the CPU time of full geometry over that of the standard mode"
