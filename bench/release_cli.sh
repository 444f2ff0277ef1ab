# Sourced by the benchmark scripts (from the project folder): builds a
# Release kerflow-cli in build-bench and sets $dir, $cli (the program) and
# $data (the folder of generated drawings).
dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKERFLOW_BUILD_APP=OFF -DKERFLOW_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target kerflow-cli >/dev/null
cli="$dir/cli/kerflow-cli"
data="$dir/bench-data"
mkdir -p "$data"
