// Caret moves and contour picks on the line table of a program of about a
// million drawn segments, drawn into an off-screen raster. Each scan is
// linear in the rows and processes events before every row, so the cost of
// that pump is measured three ways: as a no-op, as a desktop that reads the
// clock at every call and pumps only when some milliseconds have passed (as
// the window's desktop does), and as that desktop behind the sparse pump the
// window's handlers use (the clock read only every 256th row).
//
//   edit_bench [--program=PATH] [benchmark options]
//
// Without a program the table is made synthetically (1'000'000 rows of small
// contours); with one, the program text is traced as the window traces it
// (1600 x 1000 pixels, idle moves hidden) and its table is used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/no_caret.h"
#include "cli/console_desktop.h"
#include "edit/sparse_pump.h"
#include "platform/program_lines.h"
#include "preview/contour_pick.h"
#include "preview/raster_canvas.h"
#include "preview/selection_highlight.h"
#include "preview/trace_program.h"
#include "trace/trace_file.h"

namespace kerflow {
namespace {

class NoPumpDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view, std::string_view, int) override {
    return kIdOk;
  }
  void ProcessMessages() override {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return nullptr;
  }
};

class ClockPumpDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view, std::string_view, int) override {
    return kIdOk;
  }
  void ProcessMessages() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ >= std::chrono::milliseconds(5)) {
      last_ = now;
      ++pumps_;
    }
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return nullptr;
  }

 private:
  std::chrono::steady_clock::time_point last_ =
      std::chrono::steady_clock::now();
  std::int64_t pumps_ = 0;
};

// The drawing the highlights are painted into.
TRasterCanvas& SharedCanvas() {
  static TRasterCanvas canvas(1600, 1000);
  static const bool ready = (canvas.RemovePicture(), true);
  (void)ready;
  return canvas;
}

std::string g_program_path;  // --program=PATH

// The line table the scans run over, with the fields of the window.
struct Sheet {
  TPreviewFields fields;
  // Short names for the fields the benchmarks set.
  TLineTable& table = fields.LineTable;
  std::int32_t& count = fields.LineTableCount;
  std::int32_t& line = fields.HighlightLine;
  std::int32_t& contour = fields.HighlightContour;

  Sheet() {
    fields.TraceDrawn = 1;
    fields.FollowSelection = 1;
    if (g_program_path.empty()) {
      MakeSynthetic();
    } else {
      Trace(g_program_path);
    }
  }

  // A sheet of contours as the trace draws them: per contour an idle move,
  // two lines without rows (jet word, dwell), then 6 straight cuts and 2
  // arcs of 8 chords each on a small square of the sheet; 1'000'000 rows.
  void MakeSynthetic() {
    constexpr std::int32_t kRows = 1'000'000;
    constexpr std::int32_t kPerContour = 1 + 6 + 2 * 8;
    table.Create(kRows);
    std::int32_t row = 0, program_line = 3, c = 0;
    while (row < kRows) {
      ++c;
      // 400 x 245 cells of 4 x 4 pixels: no two contours overlap.
      const std::int32_t x0 = 4 + (c % 400) * 4;
      const std::int32_t y0 = 990 - (c / 400) % 245 * 4;
      auto add = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2, std::int32_t contour_no) {
        if (row < kRows) {
          table[++row] = {x1, y1, x2, y2, contour_no, program_line};
        }
      };
      add(x0 - 4, y0, x0, y0, 0);  // idle move
      program_line += 3;           // jet word and dwell: no rows
      for (int k = 0; k < kPerContour - 1; ++k) {
        const bool arc = k >= 6;
        add(x0 + k % 3, y0 - k % 2, x0 + 1 + k % 3, y0 - 1 - k % 2, c);
        if (!arc || k % 8 == 5) ++program_line;  // chords share their line
      }
      program_line += 2;
    }
    count = kRows;
  }

  void Trace(const std::string& path) {
    ProgramLines program;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      program.Append(text);
    }
    ConsoleDesktop desktop(std::cerr);
    TRasterCanvas& canvas = SharedCanvas();
    TTraceParams params;
    params.ProgramFolder =
        (std::filesystem::temp_directory_path() / "kerflow_edit_bench_")
            .string();
    TTraceView view;
    TraceProgram(params, program, desktop, canvas, fields, view);
    DeleteTraceFile(view.TraceFilePath);
    std::fprintf(stderr, "traced %s: %zu lines, %d rows\n", path.c_str(),
                 program.LineCount(), count);
  }
};

Sheet& SharedSheet() {
  static Sheet sheet;
  return sheet;
}

// The window's path: the clock-reading desktop behind the sparse pump the
// window's handlers put in front of it.
class WindowPathDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override {
    return pump_.MessageBox(text, caption, flags);
  }
  void ProcessMessages() override { pump_.ProcessMessages(); }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return nullptr;
  }

 private:
  ClockPumpDesktop clock_;
  TSparsePump pump_{clock_};
};

// A caret line (0-based, as the caret reports it) of a row near the end of
// the table that does highlight: its line number lies within the row count.
std::int64_t LateCaretIndex(const Sheet& sheet, std::int32_t from_end) {
  for (std::int32_t row = sheet.count - from_end; row > sheet.count / 2;
       --row) {
    const std::int32_t line = sheet.table[row].LineNo;
    if (sheet.table[row].Contour > 0 && line <= sheet.count) return line - 1;
  }
  return -1;
}

// A click point near the end of the table whose first hit, in table order,
// is a late row of a contour other than `other`: the hit scan runs over
// nearly all rows.
bool LateClick(const Sheet& sheet, std::int32_t other, TLineRow& target) {
  const std::int32_t late = sheet.count - sheet.count / 10;
  int tries = 0;
  for (std::int32_t row = sheet.count; row > late && tries < 500; --row) {
    const TLineRow& r = sheet.table[row];
    if (r.Contour <= 0 || r.Contour == other) continue;
    ++tries;
    std::int32_t first_hit = 0;
    for (std::int32_t i = 1; i <= sheet.count && first_hit == 0; ++i) {
      if (SegmentHit(sheet.table[i], r.X1, r.Y1)) first_hit = i;
    }
    if (first_hit > late && sheet.table[first_hit].Contour == r.Contour) {
      target = r;
      return true;
    }
  }
  return false;
}

// A caret move from one line to another, both near the end: the old line is
// searched and repainted, the new one searched and drawn red.
template <class DesktopT>
void CaretMove(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  TRasterCanvas& canvas = SharedCanvas();
  sheet.line = 0;
  sheet.contour = 0;
  const std::int64_t a = LateCaretIndex(sheet, 40);
  const std::int64_t b = LateCaretIndex(sheet, 5);
  if (a < 0 || b < 0) {
    state.SkipWithError("no late line within the row count");
    return;
  }
  bool flip = false;
  for (auto _ : state) {
    HighlightCaretLine(flip ? a : b, desktop, canvas, sheet.fields);
    flip = !flip;
  }
  benchmark::ClobberMemory();
}

// The first caret move after a pick: every row is repainted first.
template <class DesktopT>
void CaretMoveAfterPick(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  TRasterCanvas& canvas = SharedCanvas();
  const std::int64_t a = LateCaretIndex(sheet, 5);
  if (a < 0) {
    state.SkipWithError("no late line within the row count");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    sheet.line = 0;
    sheet.contour = sheet.table[sheet.count - 30].Contour;
    state.ResumeTiming();
    HighlightCaretLine(a, desktop, canvas, sheet.fields);
  }
  benchmark::ClobberMemory();
}

// Clicks on two contours near the end in turn: the hit scan, and the search
// for the other contour to repaint it black.
template <class DesktopT>
void Click(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  TRasterCanvas& canvas = SharedCanvas();
  NoCaret caret;
  sheet.line = 0;
  sheet.contour = 0;
  TLineRow first, second;
  if (!LateClick(sheet, 0, first) || !LateClick(sheet, first.Contour, second)) {
    state.SkipWithError("no late contour to click");
    return;
  }
  bool flip = false;
  for (auto _ : state) {
    const TLineRow& row = flip ? first : second;
    PickContour(row.X1, row.Y1, desktop, canvas, sheet.fields, caret);
    flip = !flip;
  }
  benchmark::ClobberMemory();
}

// A click after a caret move: the red line is searched and repainted first,
// then the hit scan.
template <class DesktopT>
void ClickAfterCaretMove(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  TRasterCanvas& canvas = SharedCanvas();
  NoCaret caret;
  TLineRow target;
  const std::int64_t caret_index = LateCaretIndex(sheet, 3);
  if (!LateClick(sheet, 0, target) || caret_index < 0) {
    state.SkipWithError("no late contour to click");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    sheet.contour = 0;
    sheet.line = static_cast<std::int32_t>(caret_index + 1);
    state.ResumeTiming();
    PickContour(target.X1, target.Y1, desktop, canvas, sheet.fields, caret);
  }
  benchmark::ClobberMemory();
}

#define KERFLOW_EDIT_BENCH(name)                                    \
  BENCHMARK(name<NoPumpDesktop>)->Unit(benchmark::kMillisecond);    \
  BENCHMARK(name<ClockPumpDesktop>)->Unit(benchmark::kMillisecond); \
  BENCHMARK(name<WindowPathDesktop>)->Unit(benchmark::kMillisecond)

KERFLOW_EDIT_BENCH(CaretMove);
KERFLOW_EDIT_BENCH(CaretMoveAfterPick);
KERFLOW_EDIT_BENCH(Click);
KERFLOW_EDIT_BENCH(ClickAfterCaretMove);

}  // namespace
}  // namespace kerflow

int main(int argc, char** argv) {
  // Takes --program=PATH away before the benchmark library sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      kerflow::g_program_path = argv[i] + 10;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
