// The interpreter's per-line cost: the substring tests and number readers
// on the lines the converter writes.
#include <benchmark/benchmark.h>

#include <string>

#include "trace/interpreter.h"
#include "trace/number_words.h"

namespace {

// Accepts every move and dwell and does nothing, so only the interpreter's own work is timed.
class NullSink final : public kerflow::TMotionSink {
 public:
  bool StraightMove(const kerflow::TMoveInfo&, double, double, double,
                    double) override {
    return true;
  }
  bool Dwell(const kerflow::TMoveInfo&, std::int32_t) override { return true; }
  int ArcMove(const kerflow::TMoveInfo&, int, double, double, double, double,
              double, double, double) override {
    return 1;
  }
};

// One interpreter serves every iteration, so each pass sees the modal state the previous pass of
// the same line left.
void Interpret(benchmark::State& state, const std::string& line) {
  NullSink sink;
  kerflow::TInterpreter interpreter(600);
  for (auto _ : state) {
    benchmark::DoNotOptimize(interpreter.InterpretLine(line, 7, sink));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StraightLine(benchmark::State& state) {
  Interpret(state, "N12345 G1 X1234.56 Y789.01 F600");
}
BENCHMARK(BM_StraightLine);

void BM_ArcLine(benchmark::State& state) {
  Interpret(state, "N12346 G3 X1240.56 Y795.01 I1234.56 J795.01");
}
BENCHMARK(BM_ArcLine);

void BM_JetLine(benchmark::State& state) { Interpret(state, "N12347  M3"); }
BENCHMARK(BM_JetLine);

// Reading starts at position 1, just past the X, and runs to the end of the line, over the sign,
// digits and trailing space.
void BM_WordRealValue(benchmark::State& state) {
  const std::string line = "X-1234.56 ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kerflow::WordRealValue(line, 1, line.size()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WordRealValue);

}  // namespace

BENCHMARK_MAIN();
