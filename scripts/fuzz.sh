#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Seeds come from the test fixtures and the samples; the growing corpus
# lives in build-fuzz/corpus, and crashes land in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
    break
  fi
done
CXX=clang++ bash scripts/build.sh build-fuzz -DKERFLOW_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p build-fuzz/corpus/convert build-fuzz/corpus/trace build-fuzz/findings
find samples tests -iname '*.dxf' -size -200k -exec cp -n {} build-fuzz/corpus/convert/ \; 2>/dev/null || true
find tests -iname '*.iso' -size -200k -exec cp -n {} build-fuzz/corpus/trace/ \; 2>/dev/null || true
status=0
for target in convert trace; do
  echo "== fuzz_$target for ${seconds}s"
  build-fuzz/fuzz/fuzz_$target build-fuzz/corpus/$target \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix=build-fuzz/findings/$target- -print_final_stats=1 2>&1 |
    grep -E '^(#[0-9]+ +DONE|==[0-9]+==ERROR|stat::number_of_executed_units|SUMMARY|Done)' || true
  if ls build-fuzz/findings/$target-* >/dev/null 2>&1; then
    echo "fuzz_$target found inputs that fail: build-fuzz/findings/"; status=1
  fi
done
exit $status
