// The conversion's hot functions: number parsing, coordinate rounding and
// text, the pair reader, and a whole conversion of a generated drawing held
// in the page cache. Bytes per second are those of the drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/dxf/dxf_number.h"
#include "convert/dxf/dxf_reader.h"
#include "convert/program_writer.h"
#include "platform/null_desktop.h"

namespace kerflow {
namespace {

// Counts the blocks and their bytes and keeps nothing.
class CountingProgram final : public ProgramText {
 public:
  // LineCount reports the blocks appended since the last Clear, while Line always gives an empty
  // view because no block text is kept.
  std::size_t LineCount() const override { return lines; }
  std::string_view Line(std::size_t) const override { return {}; }
  void Append(std::string_view line) override {
    ++lines;
    bytes += line.size();
  }
  void Clear() override { lines = bytes = 0; }
  std::size_t lines = 0;
  std::size_t bytes = 0;
};

std::vector<std::string> CoordinateTexts() {
  // A fixed seed makes every run parse and format the same 4096 texts.
  std::mt19937 rnd(7);
  std::uniform_real_distribution<double> d(-3000, 3000);
  std::vector<std::string> texts;
  char buf[32];
  for (int i = 0; i < 4096; ++i) {
    // Six decimals on values from -3000 to 3000, such as "-1234.567890", fit well inside the
    // 32-byte buffer.
    std::snprintf(buf, sizeof buf, "%.6f", d(rnd));
    texts.emplace_back(buf);
  }
  return texts;
}

void BM_ParseDxfNumber(benchmark::State& state) {
  const auto texts = CoordinateTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    double v;
    // Masking with 4095 cycles through the 4096 texts without a modulo; keeping both the result
    // and v stops the call from being optimised away.
    benchmark::DoNotOptimize(ParseDxfNumber(texts[i++ & 4095], v));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ParseDxfNumber);

void BM_RoundAndFormatCoord(benchmark::State& state) {
  std::vector<double> values;
  // The texts are parsed once outside the timed loop, so only rounding and formatting are
  // measured.
  for (const auto& t : CoordinateTexts()) {
    double v;
    ParseDxfNumber(t, v);
    values.push_back(v);
  }
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    // Clearing keeps the string's capacity, so each pass times formatting rather than allocation.
    out.clear();
    FormatCoord(RoundCoord(values[i++ & 4095]), out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RoundAndFormatCoord);

// A drawing of closed LWPOLYLINE parts with bulged corners and holes.
std::string DrawingFile(std::size_t parts) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("kerflow_convert_bench_" + std::to_string(parts) + ".dxf");
  // A file already at this path is used as it stands, so the drawing is written once and later
  // runs only read it.
  if (std::filesystem::exists(path)) return path.string();
  std::ofstream f(path, std::ios::binary);
  f << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  std::mt19937 rnd(11);
  std::uniform_real_distribution<double> d(0, 2900);
  char buf[64];
  auto pair = [&](int code, double v) {
    // Each pair takes two CRLF lines with the code right-aligned in three columns, so code 10
    // becomes " 10".
    std::snprintf(buf, sizeof buf, "%3d\r\n%.6f\r\n", code, v);
    f << buf;
  };
  for (std::size_t p = 0; p < parts; ++p) {
    const double x = d(rnd), y = d(rnd) / 2;
    f << "  0\r\nCIRCLE\r\n  8\r\nCUT\r\n";
    pair(10, x + 20);
    pair(20, y + 20);
    pair(40, 4.5);
    // Group 90 gives the 8 vertices and group 70 set to 1 closes the polyline.
    f << "  0\r\nLWPOLYLINE\r\n  8\r\nCUT\r\n 90\r\n8\r\n 70\r\n1\r\n";
    // The bulge 0.41421356 is tan(90°/4), so each marked vertex starts a quarter arc, for example
    // from (90,0) to (100,10) with radius 10.
    const double pts[8][3] = {{10, 0, 0},   {90, 0, 0.41421356237309503},
                              {100, 10, 0}, {100, 70, 0.41421356237309503},
                              {90, 80, 0},  {10, 80, 0.41421356237309503},
                              {0, 70, 0},   {0, 10, 0.41421356237309503}};
    for (const auto& v : pts) {
      pair(10, x + v[0]);
      pair(20, y + v[1]);
      // Group 42 is written only for a nonzero bulge, so straight edges carry no bulge pair.
      if (v[2] != 0) pair(42, v[2]);
    }
  }
  f << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  return path.string();
}

void BM_ReadGroupPair(benchmark::State& state) {
  const std::string path = DrawingFile(20000);
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    DxfTextFile file;
    file.Open(path);
    GroupPairReader reader(file);
    std::int32_t code;
    std::string_view value;
    while (!file.AtEnd()) {
      // The read stops at the first pair that is not read whole, as well as at the end of the
      // file.
      if (reader.ReadGroupPair(code, value) != TPairRead::kRead) break;
      benchmark::DoNotOptimize(value.data());
    }
  }
  // The rate is that of the drawing: its file size once per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadGroupPair)->Unit(benchmark::kMillisecond);

void BM_ConvertDxf(benchmark::State& state) {
  TConvertParams params;
  params.DxfPath = DrawingFile(20000);
  const auto size = std::filesystem::file_size(params.DxfPath);
  NullDesktop desktop;
  for (auto _ : state) {
    // A new counter each iteration keeps the block counts from adding up across runs.
    CountingProgram program;
    std::int32_t trace_drawn = 0, line_no = 0;
    TConvertResult result =
        ConvertDxf(params, desktop, program, trace_drawn, line_no);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ConvertDxf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kerflow

BENCHMARK_MAIN();
