// Caret moves and contour picks on the line table of a program of about a
// million drawn segments. The drawing itself is not measured (the canvas
// only counts), the scans are: each is linear in the rows and processes
// events before every row, so the cost of that pump is measured twice: as a
// no-op, and as a desktop that reads the clock at every call and pumps only
// when some milliseconds have passed, as the window's desktop does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "edit/contour_pick.h"
#include "edit/selection_highlight.h"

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

class CountingCanvas final : public Canvas {
 public:
  void RemovePicture() override {}
  int Width() const override { return 1600; }
  int Height() const override { return 1000; }
  void FillRect(int, int, int, int) override {}
  void SetPenColor(TColor) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++lines; }
  void Ellipse(int, int, int, int) override {}
  void TextOut(int, int, std::string_view) override {}
  void Hide() override {}
  void Show() override {}
  std::int64_t lines = 0;
};

class NoCaret final : public TextCaret {
 public:
  std::int64_t LineCount() const override { return 1 << 30; }
  void PutCaretAtLineStart(std::int64_t) override {}
};

// A sheet of contours as the trace draws them: per contour an idle move, two
// lines without rows (jet word, dwell), then 6 straight cuts and 2 arcs of 8
// chords each on a small square of the sheet; 1'000'000 rows in all.
struct Sheet {
  TLineTable table;
  std::int32_t count = 0, drawn = 1, line = 0, contour = 0, follow = 1;
  TPreviewFields fields{table, count, drawn, line, contour, follow};
  std::int32_t last_line = 0;

  Sheet() {
    constexpr std::int32_t kRows = 1'000'000;
    constexpr std::int32_t kPerContour = 1 + 6 + 2 * 8;
    table.Create(kRows);
    std::int32_t row = 0, program_line = 3, c = 0;
    while (row < kRows) {
      ++c;
      const std::int32_t x0 = 2 + (c % 400) * 4, y0 = 990 - (c / 400) % 245 * 4;
      auto add = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2, std::int32_t contour_no) {
        if (row < kRows)
          table[++row] = {x1, y1, x2, y2, contour_no, program_line};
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
    last_line = program_line;
  }
};

Sheet& SharedSheet() {
  static Sheet sheet;
  return sheet;
}

// The window's desktop as it could be: the clock is read only every 256th
// call, which keeps the pumps as frequent in time and makes a call nearly
// free.
class CountdownClockPumpDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view, std::string_view, int) override {
    return kIdOk;
  }
  void ProcessMessages() override {
    if (--countdown_ > 0) return;
    countdown_ = 256;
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
  int countdown_ = 1;
  std::chrono::steady_clock::time_point last_ =
      std::chrono::steady_clock::now();
  std::int64_t pumps_ = 0;
};

// Program lines (0-based, as the caret reports them) and click points near
// the end of the table, where every search runs over nearly all rows.
std::int64_t CaretIndexOfRow(const Sheet& sheet, std::int32_t from_end) {
  return sheet.table[sheet.count - from_end].LineNo - 1;
}
TLineRow RowFromEnd(const Sheet& sheet, std::int32_t from_end) {
  return sheet.table[sheet.count - from_end];
}

// A caret move from one line to another, both near the end: the old line is
// searched and repainted, the new one searched and drawn red.
template <class DesktopT>
void CaretMove(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  CountingCanvas canvas;
  sheet.line = 0;
  sheet.contour = 0;
  const std::int64_t a = CaretIndexOfRow(sheet, 40);
  const std::int64_t b = CaretIndexOfRow(sheet, 5);
  bool flip = false;
  for (auto _ : state) {
    HighlightCaretLine(flip ? a : b, desktop, canvas, sheet.fields);
    flip = !flip;
  }
  benchmark::DoNotOptimize(canvas.lines);
}

// The first caret move after a pick: every row is repainted first.
template <class DesktopT>
void CaretMoveAfterPick(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  CountingCanvas canvas;
  const std::int64_t a = CaretIndexOfRow(sheet, 5);
  for (auto _ : state) {
    state.PauseTiming();
    sheet.line = 0;
    sheet.contour = RowFromEnd(sheet, 30).Contour;
    state.ResumeTiming();
    HighlightCaretLine(a, desktop, canvas, sheet.fields);
  }
  benchmark::DoNotOptimize(canvas.lines);
}

// Clicks on two contours near the end in turn: the hit scan, and the search
// for the other contour to repaint it black.
template <class DesktopT>
void Click(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  CountingCanvas canvas;
  NoCaret caret;
  sheet.line = 0;
  sheet.contour = 0;
  const TLineRow first = RowFromEnd(sheet, 60);
  const TLineRow second = RowFromEnd(sheet, 10);
  bool flip = false;
  for (auto _ : state) {
    const TLineRow& row = flip ? first : second;
    PickContour(row.X1, row.Y1, desktop, canvas, sheet.fields, caret);
    flip = !flip;
  }
  benchmark::DoNotOptimize(canvas.lines);
}

// A click after a caret move: the red line is searched and repainted first,
// then the hit scan.
template <class DesktopT>
void ClickAfterCaretMove(benchmark::State& state) {
  Sheet& sheet = SharedSheet();
  DesktopT desktop;
  CountingCanvas canvas;
  NoCaret caret;
  const TLineRow target = RowFromEnd(sheet, 10);
  for (auto _ : state) {
    state.PauseTiming();
    sheet.contour = 0;
    sheet.line = RowFromEnd(sheet, 3).LineNo;
    state.ResumeTiming();
    PickContour(target.X1, target.Y1, desktop, canvas, sheet.fields, caret);
  }
  benchmark::DoNotOptimize(canvas.lines);
}

#define KERFLOW_EDIT_BENCH(name)                                    \
  BENCHMARK(name<NoPumpDesktop>)->Unit(benchmark::kMillisecond);    \
  BENCHMARK(name<ClockPumpDesktop>)->Unit(benchmark::kMillisecond); \
  BENCHMARK(name<CountdownClockPumpDesktop>)->Unit(benchmark::kMillisecond)

KERFLOW_EDIT_BENCH(CaretMove);
KERFLOW_EDIT_BENCH(CaretMoveAfterPick);
KERFLOW_EDIT_BENCH(Click);
KERFLOW_EDIT_BENCH(ClickAfterCaretMove);

}  // namespace
}  // namespace kerflow
