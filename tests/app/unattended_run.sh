#!/usr/bin/env bash
# The desktop program's switches for automated runs never wait for an
# operator: every message goes to standard error, is answered with its
# default button, and the run ends on its own.
#   bash unattended_run.sh KERFLOW FIXTURES
set -u
kerflow="$1"
fixtures="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export QT_QPA_PLATFORM=offscreen
status=0

# Runs the program with a time limit; a run that waits for an answer is
# stopped and fails.
run() {
  timeout 60 "$kerflow" "$@" >"$work/out" 2>"$work/err"
}
expect() {  # WHAT FILE TEXT
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL: $1: \"$3\" missing in:" >&2
    cat "$2" >&2
    status=1
  fi
}

# A cut-off drawing stops its conversion with a message.
run --open "$fixtures/cut_off.dxf" --report
code=$?
[ $code -eq 0 ] || { echo "FAIL: --open --report ended with $code" >&2; status=1; }
expect "--report" "$work/out" "open_seconds="
expect "the message" "$work/err" "Внимание: Файл *.dxf оборван Номер строки = "
expect "its answer" "$work/err" "[OK]"

run --open "$fixtures/cut_off.dxf" --screenshot "$work/shot.png"
code=$?
[ $code -eq 0 ] || { echo "FAIL: --screenshot ended with $code" >&2; status=1; }
[ -s "$work/shot.png" ] || { echo "FAIL: no screenshot" >&2; status=1; }
expect "--screenshot" "$work/err" "Файл *.dxf оборван"

# A drawing in inches: the question whether to scale it is answered with
# its default, Да.
printf '0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n0\nENDSEC\n0\nEOF\n' \
  >"$work/inch.dxf"
run --open "$work/inch.dxf" --report
code=$?
[ $code -eq 0 ] || { echo "FAIL: inch.dxf ended with $code" >&2; status=1; }
expect "the units question" "$work/err" \
  "Единицы чертежа: Чертёж задан не в миллиметрах: единицы чертежа - дюймы"
expect "its answer" "$work/err" "в миллиметры? [Да]"

# A drawing that opens without a word prints nothing on standard error
# but the platform's own notes.
run --open "$fixtures/plate.dxf" --report
[ $? -eq 0 ] || { echo "FAIL: plate.dxf" >&2; status=1; }
if grep -q "Внимание" "$work/err"; then
  echo "FAIL: a message for a sound drawing:" >&2
  cat "$work/err" >&2
  status=1
fi
[ $status -eq 0 ] && echo "unattended runs: all passed"
exit $status
