#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60; convert trace)
#   bash scripts/fuzz.sh replay [TARGET...]   runs every corpus file once, whole
# Seeds come from fuzz/seeds, the test fixtures and the samples, and from the
# drawings in ../shared/corpus when that folder is present (used where they
# lie, never copied into the project). The growing corpus lives in
# build-fuzz/corpus and inputs that fail land in build-fuzz/findings. A
# finding left from an earlier run is tried again first: it fails the run
# while it still fails and moves to build-fuzz/findings/fixed once it passes.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=fuzz
seconds=60
if [ "${1:-}" = replay ]; then
  mode=replay
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
((${#targets[@]})) || targets=(convert trace)

bash scripts/install_missing.sh clang libclang-rt-14-dev
CXX=clang++ bash scripts/build.sh build-fuzz -DKERFLOW_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

out=build-fuzz
mkdir -p $out/corpus/convert $out/corpus/trace $out/findings/fixed
shared_corpus=../shared/corpus
# Drawings: ours (the test fixtures gathered into one folder, since libFuzzer
# takes folders), and the shared ones where they lie.
# Each copy is named by its whole path: golden cases share file names.
mkdir -p $out/seeds/convert $out/seeds/trace
gather() {  # PATTERN FOLDER
  while IFS= read -r -d '' f; do
    cp "$f" "$2/$(echo "$f" | tr '/' '_')"
  done < <(find samples tests -type f -iname "$1" -size -1024k -print0 2>/dev/null || true)
}
gather '*.dxf' $out/seeds/convert
gather '*.iso' $out/seeds/trace
convert_seeds=(fuzz/seeds/convert $out/seeds/convert)
[ -d "$shared_corpus" ] && convert_seeds+=("$shared_corpus")
# Programs: ours, and the programs of the seed drawings as converted now.
while IFS= read -r -d '' f; do
  name=$(basename "$f")
  [ -s "$out/seeds/trace/$name.iso" ] ||
    $out/cli/kerflow-cli convert "$f" -o "$out/seeds/trace/$name.iso" >/dev/null 2>&1 || true
done < <(find "${convert_seeds[@]}" -type f -iname '*.dxf' -size -1024k -print0 2>/dev/null || true)
trace_seeds=(fuzz/seeds/trace $out/seeds/trace)

seeds_of() {
  if [ "$1" = convert ]; then printf '%s\n' "${convert_seeds[@]}"; else printf '%s\n' "${trace_seeds[@]}"; fi
}

status=0
for target in "${targets[@]}"; do
  bin=$out/fuzz/fuzz_$target
  # Earlier findings first.
  for f in $out/findings/$target-*; do
    [ -e "$f" ] || continue
    if "$bin" "$f" >/dev/null 2>&1; then
      mv "$f" $out/findings/fixed/
    else
      echo "fuzz_$target: still fails: $f"; status=1
    fi
  done
  mapfile -t seeds < <(seeds_of "$target")
  if [ "$mode" = replay ]; then
    # Every input once, whole (no length limit), one process for all.
    files=()
    for s in $out/corpus/$target "${seeds[@]}"; do
      if [ -d "$s" ]; then
        while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$s" -type f ! -name '*.tsv' -print0)
      elif [ -f "$s" ]; then
        files+=("$s")
      fi
    done
    echo "== fuzz_$target: replaying ${#files[@]} inputs"
    if ! "$bin" -timeout=30 -rss_limit_mb=4096 -artifact_prefix=$out/findings/$target- \
         "${files[@]}" >$out/replay-$target.log 2>&1; then
      grep -E '^(==[0-9]+==ERROR|SUMMARY|Running: )' $out/replay-$target.log | tail -5 || true
      echo "fuzz_$target: an input fails, see $out/replay-$target.log"; status=1
    fi
    continue
  fi
  echo "== fuzz_$target for ${seconds}s"
  set +e
  "$bin" $out/corpus/$target "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix=$out/findings/$target- -print_final_stats=1 >$out/fuzz-$target.log 2>&1
  rc=$?
  set -e
  grep -E '^(#[0-9]+ +DONE|==[0-9]+==ERROR|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|Done)' \
    $out/fuzz-$target.log || true
  if [ $rc -ne 0 ] || ls $out/findings/$target-* >/dev/null 2>&1; then
    echo "fuzz_$target found inputs that fail (exit $rc): $out/findings/, log $out/fuzz-$target.log"; status=1
  fi
done
exit $status
