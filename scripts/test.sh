#!/usr/bin/env bash
# Sets everything up, builds KERFLOW and runs every test: once in a normal
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer included), then each fuzz target over its whole corpus and
# for a short run, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")
if [ "${KERFLOW_SKIP_SANITIZERS:-0}" != 1 ]; then
  bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKERFLOW_SANITIZE=ON
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
fi
if [ "${KERFLOW_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh replay  # every corpus input once, at full length
  bash scripts/fuzz.sh "${KERFLOW_FUZZ_SECONDS:-30}"
fi
