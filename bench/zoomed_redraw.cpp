// A zoomed view of a nesting drawing of a million segments, redrawn from the
// segments kept in memory into a 1240 x 900 picture: at the whole drawing
// (every segment in sight, the worst case), at 4 and at 32 times that, and
// the pick of a click at 4 times. Also the caret move and the click on the
// fitted drawing's line table, with and without the table's look-up aid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/no_caret.h"
#include "platform/null_desktop.h"
#include "preview/contour_pick.h"
#include "preview/drawing.h"
#include "preview/line_table_index.h"
#include "preview/selection_highlight.h"
#include "preview/zoomed_preview.h"

namespace kerflow {
namespace {

constexpr int kWidth = 1240;
constexpr int kHeight = 900;

// Parts on a sheet in rows: each a rectangle with rounded corners (8 chords
// each) and two round holes of 48 chords, joined by idle moves; about 120
// segments a part, so 8,400 parts make a million segments.
struct Sheet {
  TSegmentStore store;
  TPreviewFields fields;
  // Short names for the fields the benchmarks set.
  TLineTable& table = fields.LineTable;
  std::int32_t& rows = fields.LineTableCount;
  std::int32_t& contour = fields.HighlightContour;
  TViewFit fit;
  TLineTableIndex index;

  Sheet() {
    fields.TraceDrawn = 1;
    fields.FollowSelection = 1;
    struct Row {
      TMotionStep step;
      std::int32_t contour;
      std::int32_t line;
    };
    std::vector<Row> all;
    std::int32_t line_no = 1, c = 0;
    double x = 0, y = 0;
    auto move = [&](double x2, double y2, std::int32_t k, bool new_line) {
      TMotionStep s;
      s.StartX = x;
      s.StartY = y;
      s.EndX = x2;
      s.EndY = y2;
      s.Speed = 10;
      if (new_line) ++line_no;
      all.push_back({s, k, line_no});
      x = x2;
      y = y2;
    };
    auto circle = [&](double cx, double cy, double r, int chords) {
      move(cx + r, cy, 0, true);
      ++c;
      ++line_no;
      for (int i = 1; i <= chords; ++i) {
        const double a = 2 * M_PI * i / chords;
        move(cx + r * std::cos(a), cy + r * std::sin(a), c, false);
      }
    };
    for (int part = 0; part < 8400; ++part) {
      const double ox = (part % 120) * 130.0, oy = (part / 120) * 80.0;
      move(ox, oy + 5, 0, true);
      ++c;
      const double w = 120, h = 70, r = 5;
      const double corners[4][2] = {{ox + w - r, oy + r},
                                    {ox + w - r, oy + h - r},
                                    {ox + r, oy + h - r},
                                    {ox + r, oy + r}};
      for (int k = 0; k < 4; ++k) {
        const double a0 = M_PI * (k - 1) / 2;
        for (int i = 0; i <= 8; ++i) {
          const double a = a0 + M_PI / 2 * i / 8;
          move(corners[k][0] + r * std::cos(a), corners[k][1] + r * std::sin(a),
               c, true);
        }
      }
      circle(ox + 35, oy + 35, 15, 48);
      circle(ox + 85, oy + 35, 10, 48);
    }
    table.Create(all.size());
    TExtents e;
    e.Any = true;
    e.MinX = e.MinY = 0;
    e.MaxX = 120 * 130.0;
    e.MaxY = 70 * 80.0;
    fit = ComputeViewFit(e, kWidth, kHeight);
    for (const Row& r : all) {
      store.Append(r.step);
      TLineRow& row = table[static_cast<std::size_t>(++rows)];
      row.Contour = r.contour;
      row.LineNo = r.line;
      if (r.contour <= 0) continue;
      MapPoint(fit, r.step.StartX, r.step.StartY, row.X1, row.Y1);
      MapPoint(fit, r.step.EndX, r.step.EndY, row.X2, row.Y2);
    }
    index.Build(table, rows);
  }
  TPreviewFields& Fields() { return fields; }
  TZoomScene Scene() const {
    return TZoomScene{store, table, rows, false, 0, 0};
  }
};

Sheet& TheSheet() {
  static Sheet sheet;
  return sheet;
}

void BM_ZoomedRedraw(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(kWidth) * kHeight);
  TPixelArea area{bits.data(), kWidth, kHeight, kWidth};
  const TZoomView fit = FitView(sheet.fit);
  const TZoomView view = ZoomedAbout(fit, static_cast<double>(state.range(0)),
                                     kWidth / 2.0, kHeight / 2.0);
  for (auto _ : state) {
    std::fill(bits.begin(), bits.end(), kPixelWhite);
    DrawZoomed(sheet.Scene(), view, area);
    benchmark::DoNotOptimize(bits.data());
  }
  state.counters["segments"] = static_cast<double>(sheet.rows);
}
BENCHMARK(BM_ZoomedRedraw)
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);

void BM_ZoomedPick(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  const TZoomView view =
      ZoomedAbout(FitView(sheet.fit), 4.0, kWidth / 2.0, kHeight / 2.0);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        RowNear(sheet.Scene(), view, kWidth / 2.0, kHeight / 2.0, 2.0));
}
BENCHMARK(BM_ZoomedPick)->Unit(benchmark::kMillisecond);

// A caret move to a line in the middle of the program, and back.
void BM_CaretMove(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  NullDesktop desktop;
  NullCanvas canvas(kWidth, kHeight);
  TPreviewFields& fields = sheet.Fields();
  const TLineTableIndex* index = state.range(0) ? &sheet.index : nullptr;
  const std::int64_t middle = sheet.table[sheet.rows / 2].LineNo;
  std::int64_t k = 0;
  for (auto _ : state)
    HighlightCaretLine(middle + (k++ & 1), desktop, canvas, fields, index);
}
BENCHMARK(BM_CaretMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on a segment in the middle of the drawing.
void BM_Click(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  NullDesktop desktop;
  NullCanvas canvas(kWidth, kHeight);
  NoCaret caret;
  TPreviewFields& fields = sheet.Fields();
  const TLineTableIndex* index = state.range(0) ? &sheet.index : nullptr;
  const TLineRow row = sheet.table[sheet.rows / 2];
  for (auto _ : state) {
    sheet.contour = 0;  // picked anew each time
    PickContour(row.X1, row.Y1, desktop, canvas, fields, caret, index);
  }
}
BENCHMARK(BM_Click)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kerflow

BENCHMARK_MAIN();
