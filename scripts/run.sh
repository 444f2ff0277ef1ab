#!/usr/bin/env bash
# Sets everything up, builds KERFLOW and starts the desktop program. On a
# machine without a display it converts the bundled sample drawing with the
# command-line tool instead and prints the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/kerflow ]; then
  exec build/app/kerflow
fi
exec build/cli/kerflow-cli convert samples/bracket.dxf
