// Cut-ready order of sheets nested with parts like those of the generated
// drawing: holes, a slot, a cut-out of lines and arcs drawn end to start,
// and an outline of many pieces, holes first in the file. The counter
// "contours" is per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/overlaps.h"

namespace kerflow {
namespace {

TPathPiece Straight(double x, double y) {
  TPathPiece p;
  p.X = x;
  p.Y = y;
  return p;
}

TPathPiece Arc(double x, double y, double cx, double cy, bool cw) {
  TPathPiece p = Straight(x, y);
  p.Arc = true;
  p.CenterX = cx;
  p.CenterY = cy;
  p.Clockwise = cw;
  return p;
}

TPath Single(double x0, double y0, const TPathPiece& piece) {
  TPath path;
  path.StartX = x0;
  path.StartY = y0;
  path.Layer = "CUT";
  path.Pieces.push_back(piece);
  return path;
}

void AddPart(std::mt19937& rnd, double ox, double oy, double w, double h,
             std::vector<TPath>& paths) {
  std::uniform_real_distribution<double> u(0, 1);
  const int holes = 2 + static_cast<int>(rnd() % 5);
  for (int i = 0; i < holes; ++i) {
    const double r = 2.5 + 5.5 * u(rnd);
    const double cx = ox + r + 8 + (w - 2 * r - 16) * u(rnd);
    const double cy = oy + r + 8 + (h - 2 * r - 16) * u(rnd);
    paths.push_back(Single(cx + r, cy, Arc(cx + r, cy, cx, cy, false)));
  }
  // A slot with semicircle ends.
  const double sx = ox + w * 0.3, sy = oy + h * 0.45, sl = w * 0.25;
  TPath slot = Single(sx, sy, Straight(sx + sl, sy));
  slot.Pieces.push_back(Arc(sx + sl, sy + 6, sx + sl, sy + 3, false));
  slot.Pieces.push_back(Straight(sx, sy + 6));
  slot.Pieces.push_back(Arc(sx, sy, sx, sy + 3, false));
  paths.push_back(slot);
  // A cut-out of lines and arcs, each its own path.
  const double cx = ox + w * 0.3, cy = oy + h * 0.7, cw = w * 0.3;
  paths.push_back(Single(cx, cy, Straight(cx + cw, cy)));
  paths.push_back(
      Single(cx + cw, cy, Arc(cx + cw, cy + 8, cx + cw, cy + 4, false)));
  paths.push_back(Single(cx + cw, cy + 8, Straight(cx, cy + 8)));
  paths.push_back(Single(cx, cy + 8, Arc(cx, cy, cx, cy + 4, false)));
  // The outline: notches along the bottom, rounded corners.
  const int notches = 1 + static_cast<int>(rnd() % 6);
  TPath outline = Single(ox + 10, oy, Straight(ox + 10, oy));
  outline.Pieces.clear();
  for (int i = 1; i <= notches; ++i) {
    const double x = ox + 10 + (w - 20) * i / (notches + 1);
    outline.Pieces.push_back(Straight(x, oy));
    outline.Pieces.push_back(Straight(x + 3, oy + 4));
    outline.Pieces.push_back(Straight(x + 9, oy + 4));
    outline.Pieces.push_back(Straight(x + 12, oy));
  }
  outline.Pieces.push_back(Straight(ox + w - 10, oy));
  outline.Pieces.push_back(Arc(ox + w, oy + 10, ox + w - 10, oy + 10, false));
  outline.Pieces.push_back(Straight(ox + w, oy + h - 10));
  outline.Pieces.push_back(
      Arc(ox + w - 10, oy + h, ox + w - 10, oy + h - 10, false));
  outline.Pieces.push_back(Straight(ox + 10, oy + h));
  outline.Pieces.push_back(Arc(ox, oy + h - 10, ox + 10, oy + h - 10, false));
  outline.Pieces.push_back(Straight(ox, oy + 10));
  outline.Pieces.push_back(Arc(ox + 10, oy, ox + 10, oy + 10, false));
  paths.push_back(outline);
}

std::vector<TPath> Sheets(std::int64_t parts) {
  std::mt19937 rnd(1);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<TPath> paths;
  std::int64_t made = 0;
  for (int sheet = 0; made < parts; ++sheet) {
    for (double y = 0; y < 1500 && made < parts;) {
      const double row_h = 60 + 120 * u(rnd);
      for (double x = 0; x < 3000 && made < parts; ++made) {
        const double w = 80 + 220 * u(rnd);
        AddPart(rnd, sheet * 3100.0 + x, y, w, row_h, paths);
        x += w + 8;
      }
      y += row_h + 8;
    }
  }
  return paths;
}

void BM_OrderForCutting(benchmark::State& state) {
  const std::vector<TPath> paths = Sheets(state.range(0));
  std::int64_t contours = 0;
  for (auto _ : state) {
    TCutOrderReport report;
    auto ordered = OrderForCutting(paths, {}, report);
    benchmark::DoNotOptimize(ordered.data());
    contours = report.Contours;
  }
  state.counters["contours"] =
      benchmark::Counter(static_cast<double>(contours),
                         benchmark::Counter::kIsIterationInvariantRate);
  state.counters["paths"] = static_cast<double>(paths.size());
}
// 20,000 parts are about as many as the 50 MB generated drawing holds; the
// smaller sizes show how the time grows with the contours.
BENCHMARK(BM_OrderForCutting)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// The pass that finds pieces drawn over one another, alone on the same
// sheets: nearly all neighbouring pieces only touch at an end, and nearly
// every arc is alone on its circle.
void BM_RemoveOverlaps(benchmark::State& state) {
  const std::vector<TPath> paths = Sheets(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TPath> drawn = paths;
    state.ResumeTiming();
    benchmark::DoNotOptimize(RemoveOverlaps(drawn));
  }
  state.counters["paths"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_RemoveOverlaps)->Arg(20000)->Unit(benchmark::kMillisecond);

// Cut to size with a 1.5 mm kerf beside the order alone above: the share
// of moving the contours, their leads and the parts measured against each
// other.
// The paths cut to size with a 1.5 mm kerf, once an iteration.
void CutToSizeEachIteration(benchmark::State& state,
                            const std::vector<TPath>& paths) {
  TKerfOptions kerf;
  kerf.Kerf = 1.5;
  for (auto _ : state) {
    TCutOrderReport report;
    auto ordered = OrderForCutting(paths, {}, report, {}, kerf);
    benchmark::DoNotOptimize(ordered.data());
  }
}

void BM_OrderForCuttingToSize(benchmark::State& state) {
  const std::vector<TPath> paths = Sheets(state.range(0));
  CutToSizeEachIteration(state, paths);
  state.counters["paths"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_OrderForCuttingToSize)->Arg(20000)->Unit(benchmark::kMillisecond);

// Squares one around another, drawn from the outermost in: every contour
// lies in the next larger one, and the bounds of the large ones reach
// across the whole drawing. The time should grow with the count, at most
// 1.5 times per doubling.
std::vector<TPath> ConcentricSquares(std::int64_t count) {
  std::vector<TPath> paths;
  for (std::int64_t i = count; i > 0; --i) {
    const double h = 0.5 * static_cast<double>(i);
    TPath square = Single(-h, -h, Straight(h, -h));
    square.Pieces.push_back(Straight(h, h));
    square.Pieces.push_back(Straight(-h, h));
    square.Pieces.push_back(Straight(-h, -h));
    paths.push_back(square);
  }
  return paths;
}

void BM_ConcentricSquares(benchmark::State& state) {
  const std::vector<TPath> paths = ConcentricSquares(state.range(0));
  for (auto _ : state) {
    TCutOrderReport report;
    auto ordered = OrderForCutting(paths, {}, report);
    benchmark::DoNotOptimize(ordered.data());
  }
  state.counters["contours"] =
      benchmark::Counter(static_cast<double>(paths.size()),
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConcentricSquares)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// Drawings that repeat themselves, each in its own way: one line drawn
// over and over (a block inserted many times on one spot), lines that all
// meet at one point, and circles about one centre each drawn twice. Every
// kind should grow with the count, at most 1.5 times per doubling.
std::vector<TPath> Crowded(std::int64_t kind, std::int64_t count) {
  std::vector<TPath> paths;
  const double n = static_cast<double>(count);
  for (std::int64_t i = 0; i < count; ++i) {
    const double a = 6.283185307179586 * static_cast<double>(i) / n;
    switch (kind) {
      case 0:
        paths.push_back(Single(0, 0, Straight(100, 0)));
        break;
      case 1:
        paths.push_back(
            Single(0, 0, Straight(100 * std::cos(a), 100 * std::sin(a))));
        break;
      default: {
        const double r = 1 + static_cast<double>(i / 2);
        paths.push_back(Single(r, 0, Arc(r, 0, 0, 0, false)));
        break;
      }
    }
  }
  return paths;
}

void BM_CrowdedDrawings(benchmark::State& state) {
  const std::vector<TPath> paths = Crowded(state.range(0), state.range(1));
  for (auto _ : state) {
    TCutOrderReport report;
    auto ordered = OrderForCutting(paths, {}, report);
    benchmark::DoNotOptimize(ordered.data());
  }
  state.counters["pieces"] =
      benchmark::Counter(static_cast<double>(paths.size()),
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CrowdedDrawings)
    ->ArgNames({"kind", "pieces"})
    ->ArgsProduct({{0, 1, 2}, {25000, 50000, 100000, 200000}})
    ->Unit(benchmark::kMillisecond);

// Parts to size where thousands of parts lie on one place: circles of a
// vast radius whose centres lie 0.03 mm apart, each within the kerf of
// every other. The searches near each part stop after their budgets, so
// the time should level off rather than grow with the square.
void BM_CutToSizeCrowdedCircles(benchmark::State& state) {
  std::vector<TPath> paths;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const double x = 0.03 * static_cast<double>(i);
    paths.push_back(Single(x + 100000, 0, Arc(x + 100000, 0, x, 0, false)));
  }
  CutToSizeEachIteration(state, paths);
  state.counters["circles"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_CutToSizeCrowdedCircles)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

// Parts to size on one part of very many pieces: a comb whose teeth are
// narrower than the kerf. Near-linear in the teeth: about twice the time
// for twice the teeth.
void BM_CutToSizeComb(benchmark::State& state) {
  const std::int64_t teeth = state.range(0);
  const double width = static_cast<double>(teeth);
  TPath comb = Single(-1, -10, Straight(width + 1, -10));
  for (std::int64_t i = teeth - 1; i >= 0; --i) {
    const double x = static_cast<double>(i);
    comb.Pieces.push_back(Straight(x + 0.5, 0));
    comb.Pieces.push_back(Straight(x + 0.5, 100));
    comb.Pieces.push_back(Straight(x, 100));
    comb.Pieces.push_back(Straight(x, 0));
  }
  comb.Pieces.push_back(Straight(-1, -10));
  CutToSizeEachIteration(state, {comb});
  state.counters["teeth"] = static_cast<double>(teeth);
}
BENCHMARK(BM_CutToSizeComb)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kerflow

BENCHMARK_MAIN();
