#!/usr/bin/env bash
# Opens realistic nesting drawings of 20 and 50 MB (bench/make_big_dxf.py)
# in the desktop program on a virtual X server and reports, in the same run
# and on the same drawing:
#   - the window's open command (convert, show the text, trace, draw) beside
#     kerflow-cli convert followed by kerflow-cli trace, with their ratio,
#     in wall time and (steadier on a shared machine) in CPU time;
#   - the peak memory of the window and of kerflow-cli trace, with their
#     ratio, and of the window opening the drawing twice ("--again");
#   - a caret move (the Down key in the program text) and a click on the
#     drawing, each through the window's own handlers;
#   - the whole drawing redrawn from the kept segments, and a view zoomed 8
#     times redrawn.
#
#   bench/app_open.sh [build folder]      (default: build, a Release build)
#
# The program is started with its hidden switches for automated runs
# ("--open FILE --measure --zoom 8 --report", see app/main.cpp). The
# machine may be shared: each drawing is done three times, the window and
# the command-line tool taking turns, and the medians are compared.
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

# Runs a command under /usr/bin/time; prints "seconds peak_kb cpu_seconds"
# and leaves the command's standard output in $work/out. In front of the
# window the virtual X server is started first, so that the figures are the
# program's own.
measure() {
  local wrap=()
  if [ "$1" = "--x" ]; then
    shift
    wrap=(xvfb-run -a -s "-screen 0 1600x1000x24")
  fi
  "${wrap[@]}" /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" \
      >"$work/out" 2>/dev/null
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time"
}
field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" "$work/out" | head -1; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for mb in 20 50; do
  drawing="$work/nest_${mb}mb.dxf"
  python3 bench/make_big_dxf.py "$drawing" --size-mb "$mb"
  echo "== ${mb} MB drawing"
  convert=() trace=() trace_kb=() open=() window_kb=() caret=() click=()
  all=() zoom=() cli_cpu=() window_cpu=()
  for run in 1 2 3; do
    read -r s _ c1 < <(measure "$cli" convert "$drawing" -o "$work/p.iso")
    convert+=("$s")
    read -r s kb c2 < <(measure "$cli" trace "$work/p.iso" \
        --trace-file "$work/t.bin")
    trace+=("$s") trace_kb+=("$kb")
    cli_cpu+=("$(echo "$c1 + $c2" | bc)")
    rm -f "$work/t.bin"
    read -r _ kb c < <(cd "$work" && measure --x ./kerflow --open "$drawing" \
        --measure --zoom 8 --report)
    window_kb+=("$kb") window_cpu+=("$c") open+=("$(field open_seconds)")
    caret+=("$(field caret_ms)") click+=("$(field click_ms)")
    all+=("$(field redraw_all_ms)") zoom+=("$(field zoom_redraw_ms)")
  done
  # The same drawing opened twice in one window: the second open must not
  # hold the first drawing beside the new one.
  read -r _ again_kb _ < <(cd "$work" && measure --x ./kerflow --open \
      "$drawing" --again --report)
  lines=$(wc -l < "$work/p.iso")
  median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
  echo "  runs: convert ${convert[*]} s; trace ${trace[*]} s; window ${open[*]} s"
  echo "  CPU: kerflow-cli convert + trace ${cli_cpu[*]} s; the window's whole run ${window_cpu[*]} s"
  convert_s=$(median "${convert[@]}") trace_s=$(median "${trace[@]}")
  open_s=$(median "${open[@]}")
  trace_kb=$(median "${trace_kb[@]}") window_kb=$(median "${window_kb[@]}")
  awk -v mb="$mb" -v lines="$lines" -v c="$convert_s" -v t="$trace_s" \
      -v o="$open_s" -v tk="$trace_kb" -v wk="$window_kb" \
      -v caret="$(median "${caret[@]}")" -v click="$(median "${click[@]}")" \
      -v all="$(median "${all[@]}")" -v zoom="$(median "${zoom[@]}")" \
      -v ccpu="$(median "${cli_cpu[@]}")" -v wcpu="$(median "${window_cpu[@]}")" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" -v ak="$again_kb" 'BEGIN {
    printf "  %d program lines (load %s after the runs); medians of 3 runs:\n", lines, load
    printf "  open in the window      %6.2f s   convert + trace %5.2f + %5.2f = %5.2f s   ratio %.2f\n",
           o, c, t, c + t, o / (c + t)
    printf "  CPU: window (start to quit) %5.2f s   convert + trace %5.2f s   ratio %.2f\n",
           wcpu, ccpu, wcpu / ccpu
    printf "  peak memory: window %6.0f MB   kerflow-cli trace %6.0f MB   ratio %.2f\n",
           wk / 1024, tk / 1024, wk / tk
    printf "  peak memory opened twice in one window %6.0f MB   ratio to once %.2f\n",
           ak / 1024, ak / wk
    printf "  caret move %.1f ms   click %.1f ms   whole drawing redrawn %.1f ms   zoomed x8 redrawn %.1f ms\n",
           caret, click, all, zoom
  }'
done
