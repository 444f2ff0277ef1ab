#!/usr/bin/env bash
# Opens a 20 MB and a 50 MB drawing in the desktop program on a virtual X
# server and reports the seconds the open command took (convert, fill the
# text box, trace, draw) and the peak memory of the process.
#
#   bench/app_open.sh [build folder]      (default: build)
#
# The program is started with its hidden switches for automated runs:
# "--open FILE --report" opens FILE once the window is shown, prints
# "open_seconds=..." and quits. The drawings are made here: rows of plates,
# each a rectangle of four LINEs with two CIRCLE holes, as a cutting layout.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/app/kerflow"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A folder of its own, so the settings and trace files of the run stay there.
cp "$program" "$work/kerflow"

make_drawing() {  # size in MB, file
  awk -v target="$(($1 * 1000000))" 'BEGIN {
    printf "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"; bytes = 30; n = 0
    while (bytes < target) {
      x = (n % 200) * 120; y = int(n / 200) * 70; n++
      s = line(x, y, x + 100, y) line(x + 100, y, x + 100, y + 50) \
          line(x + 100, y + 50, x, y + 50) line(x, y + 50, x, y) \
          circle(x + 30, y + 25, 12.5) circle(x + 70, y + 25, 8)
      printf "%s", s; bytes += length(s)
    }
    printf "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"
  }
  function line(a, b, c, d) {
    return sprintf("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n%.3f\r\n 20\r\n%.3f\r\n 30\r\n0.0\r\n 11\r\n%.3f\r\n 21\r\n%.3f\r\n 31\r\n0.0\r\n", a, b, c, d)
  }
  function circle(a, b, r) {
    return sprintf("  0\r\nCIRCLE\r\n  8\r\n0\r\n 10\r\n%.3f\r\n 20\r\n%.3f\r\n 30\r\n0.0\r\n 40\r\n%.3f\r\n", a, b, r)
  }' > "$2"
}

for mb in 20 50; do
  drawing="$work/layout_${mb}mb.dxf"
  make_drawing "$mb" "$drawing"
  size=$(stat -c %s "$drawing")
  lines=$(wc -l < "$drawing")
  floor_start=$(date +%s.%N)
  wc -l "$drawing" >/dev/null
  floor=$(echo "$(date +%s.%N) - $floor_start" | bc)
  out=$( (cd "$work" && /usr/bin/time -f "peak_kb=%M cpu=%U+%S" \
      xvfb-run -a -s "-screen 0 1600x1000x24" ./kerflow --open "$drawing" --report) 2>&1 | grep -E 'open_seconds|peak_kb' || true)
  seconds=$(echo "$out" | sed -n 's/.*open_seconds=\([0-9.]*\).*/\1/p')
  # The peak is the largest process of the run: the program itself.
  peak=$(echo "$out" | sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p')
  cpu=$(echo "$out" | sed -n 's/.*cpu=\([0-9.+]*\).*/\1/p')
  printf '%d MB drawing (%d bytes, %d lines): open %s s, process peak %s MB,' \
    "$mb" "$size" "$lines" "${seconds:-?}" "$(( ${peak:-0} / 1024 ))"
  printf ' CPU of the whole run (user+sys) %s s; wc -l %.3f s; load %s\n' \
    "${cpu:-?}" "$floor" "$(cut -d' ' -f1 /proc/loadavg)"
done
