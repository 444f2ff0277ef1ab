#!/usr/bin/env bash
# Opens realistic nesting drawings of 20 and 50 MB (bench/make_big_dxf.py)
# in the desktop program on a virtual X server and reports, in the same run
# and on the same drawing:
#   - the window's open command (convert, show the text, trace, draw) beside
#     kerflow-cli convert followed by kerflow-cli trace, with their ratio;
#   - the peak memory of the window and of kerflow-cli trace, with their
#     ratio;
#   - a caret move (the Down key in the program text) and a click on the
#     drawing, each through the window's own handlers;
#   - the whole drawing redrawn from the kept segments, and a view zoomed 8
#     times redrawn.
#
#   bench/app_open.sh [build folder]      (default: build, a Release build)
#
# The program is started with its hidden switches for automated runs
# ("--open FILE --measure --zoom 8 --report", see app/main.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/app/kerflow"
cli="$build/cli/kerflow-cli"
for exe in "$program" "$cli"; do
  [ -x "$exe" ] || { echo "build it first: $exe" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A folder of its own, so the settings and trace files of the run stay there.
cp "$program" "$work/kerflow"

# Runs a command under /usr/bin/time; prints "seconds peak_kb" and leaves
# the command's standard output in $work/out.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>/dev/null
  cat "$work/time"
}
field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" "$work/out" | head -1; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for mb in 20 50; do
  drawing="$work/nest_${mb}mb.dxf"
  python3 bench/make_big_dxf.py "$drawing" --size-mb "$mb"
  read -r convert_s _ < <(measure "$cli" convert "$drawing" -o "$work/p.iso")
  lines=$(wc -l < "$work/p.iso")
  read -r trace_s trace_kb < <(measure "$cli" trace "$work/p.iso" \
      --trace-file "$work/t.bin")
  rm -f "$work/t.bin"
  read -r _ window_kb < <(cd "$work" && measure xvfb-run -a \
      -s "-screen 0 1600x1000x24" ./kerflow --open "$drawing" --measure \
      --zoom 8 --report)
  open_s=$(field open_seconds)
  awk -v mb="$mb" -v lines="$lines" -v c="$convert_s" -v t="$trace_s" \
      -v o="$open_s" -v tk="$trace_kb" -v wk="$window_kb" \
      -v caret="$(field caret_ms)" -v click="$(field click_ms)" \
      -v all="$(field redraw_all_ms)" -v zoom="$(field zoom_redraw_ms)" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "%d MB drawing, %d program lines (load %s)\n", mb, lines, load
    printf "  open in the window      %6.2f s   convert + trace %5.2f + %5.2f = %5.2f s   ratio %.2f\n",
           o, c, t, c + t, o / (c + t)
    printf "  peak memory: window %6.0f MB   kerflow-cli trace %6.0f MB   ratio %.2f\n",
           wk / 1024, tk / 1024, wk / tk
    printf "  caret move %.1f ms   click %.1f ms   whole drawing redrawn %.1f ms   zoomed x8 redrawn %.1f ms\n",
           caret, click, all, zoom
  }'
done
