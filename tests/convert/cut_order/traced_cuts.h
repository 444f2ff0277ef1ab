// What a program cuts, read back through the interpreter: its working
// moves as straight and circular spans with the contour counter of each,
// its idle travel and its pierces. A grid finds the spans near a point.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/cut_order/piece_geometry.h"
#include "trace/interpreter.h"

namespace kerflow::testing {

struct TCutSpan {
  TSpan Span;
  std::int32_t Contour = 0;
};

class TracedCuts final : public TMotionSink {
 public:
  bool StraightMove(const TMoveInfo& info, double x0, double y0, double x1,
                    double y1) override {
    if (info.Jet != 1) {
      Idle += std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
      return true;
    }
    if (x0 == x1 && y0 == y1) return true;
    TCutSpan cut;
    cut.Span.X0 = x0;
    cut.Span.Y0 = y0;
    cut.Span.Piece.X = x1;
    cut.Span.Piece.Y = y1;
    cut.Contour = info.Contour;
    Cuts.push_back(cut);
    return true;
  }
  bool Dwell(const TMoveInfo&, std::int32_t) override { return true; }
  int ArcMove(const TMoveInfo& info, int motion, double, double x0, double y0,
              double x1, double y1, double cx, double cy) override {
    if (info.Jet != 1) {
      ++IdleArcs;
      return 1;
    }
    TCutSpan cut;
    cut.Span.X0 = x0;
    cut.Span.Y0 = y0;
    cut.Span.Piece.X = x1;
    cut.Span.Piece.Y = y1;
    cut.Span.Piece.Arc = true;
    cut.Span.Piece.CenterX = cx;
    cut.Span.Piece.CenterY = cy;
    cut.Span.Piece.Clockwise = motion == 2;
    cut.Contour = info.Contour;
    Cuts.push_back(cut);
    return 1;
  }

  std::vector<TCutSpan> Cuts;
  double Idle = 0;
  int IdleArcs = 0;
};

// Interprets the whole program.
inline TracedCuts TraceCuts(const std::vector<std::string>& lines) {
  TracedCuts cuts;
  TInterpreter interpreter(600);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (interpreter.InterpretLine(lines[i], i, cuts) == TLineResult::kEnd)
      break;
  }
  return cuts;
}

// Spans in cells of a grid, for the spans near a point.
class SpanGrid {
 public:
  SpanGrid(const std::vector<TSpan>& spans, double cell)
      : spans_(spans), cell_(cell) {
    for (std::uint32_t i = 0; i < spans_.size(); ++i) {
      TBox box{spans_[i].X0, spans_[i].Y0, spans_[i].X0, spans_[i].Y0};
      ExtendBox(box, spans_[i]);
      for (long long x = Cell(box.MinX); x <= Cell(box.MaxX); ++x) {
        for (long long y = Cell(box.MinY); y <= Cell(box.MaxY); ++y)
          cells_[Key(x, y)].push_back(i);
      }
    }
  }
  // Visits every span within `reach` (no more than a cell) of the point.
  template <typename Visit>
  void ForEachWithin(double x, double y, double reach, Visit visit) const {
    for (long long cx = Cell(x - reach); cx <= Cell(x + reach); ++cx) {
      for (long long cy = Cell(y - reach); cy <= Cell(y + reach); ++cy) {
        const auto found = cells_.find(Key(cx, cy));
        if (found == cells_.end()) continue;
        for (const std::uint32_t i : found->second) {
          if (DistanceTo(spans_[i], x, y) <= reach) visit(i);
        }
      }
    }
  }

  // The nearest span within `reach` (no more than a cell): its index and
  // distance, or -1.
  long Nearest(double x, double y, double reach, double& distance) const {
    long best = -1;
    distance = reach;
    for (long long cx = Cell(x - reach); cx <= Cell(x + reach); ++cx) {
      for (long long cy = Cell(y - reach); cy <= Cell(y + reach); ++cy) {
        const auto found = cells_.find(Key(cx, cy));
        if (found == cells_.end()) continue;
        for (const std::uint32_t i : found->second) {
          const double d = DistanceTo(spans_[i], x, y);
          if (d <= distance) {
            distance = d;
            best = i;
          }
        }
      }
    }
    return best;
  }

 private:
  long long Cell(double v) const {
    return static_cast<long long>(std::floor(v / cell_));
  }
  static long long Key(long long x, long long y) { return x * 0x1000003LL ^ y; }
  const std::vector<TSpan>& spans_;
  double cell_;
  std::unordered_map<long long, std::vector<std::uint32_t>> cells_;
};

}  // namespace kerflow::testing
