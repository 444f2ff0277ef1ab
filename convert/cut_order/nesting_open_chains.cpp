// Which closed contours an open chain reaches: a mark or a slit inside a
// part must be cut before the part falls free, a stray line beside it need
// not be.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "convert/cut_order/nesting.h"
#include "convert/cut_order/nesting_index.h"
#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

using nesting::BandedOutline;
using nesting::BoxOf;
using nesting::ContourGrid;
using nesting::kClearance;
using nesting::TSide;

// An open chain that reaches the bounds of more contours than this, or
// more grid cells than the second, is cut before every closed contour.
constexpr std::size_t kMaxReached = 16;
constexpr std::size_t kMaxCells = 256;
// Pieces of the chain times pieces of the outline: beyond this the chain
// is taken to reach the contour without measuring.
constexpr std::size_t kMaxPiecePairs = std::size_t{1} << 18;
// The same over all open chains of the drawing: once it is spent, the open
// chains left are cut before every closed contour.
constexpr std::size_t kMaxAllPiecePairs = std::size_t{1} << 26;
// Outlines of more pieces than this are looked at through their bands.
constexpr std::size_t kBandedPieces = 48;

TBox Grown(const TBox& b, double by) {
  return TBox{b.MinX - by, b.MinY - by, b.MaxX + by, b.MaxY + by};
}

bool Overlap(const TBox& a, const TBox& b) {
  return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY &&
         b.MinY <= a.MaxY;
}

TBox SpanBox(const TSpan& s) {
  TBox box{s.X0, s.Y0, s.X0, s.Y0};
  ExtendBox(box, s);
  return box;
}

double Orientation(double ax, double ay, double bx, double by, double cx,
                   double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool Within(double a, double b, double v) {
  return std::min(a, b) <= v && v <= std::max(a, b);
}

// Straight pieces that cross or touch.
bool SegmentsMeet(const TSpan& a, const TSpan& b) {
  const double ax = a.X0, ay = a.Y0, bx = a.Piece.X, by = a.Piece.Y;
  const double cx = b.X0, cy = b.Y0, dx = b.Piece.X, dy = b.Piece.Y;
  const double d1 = Orientation(cx, cy, dx, dy, ax, ay);
  const double d2 = Orientation(cx, cy, dx, dy, bx, by);
  const double d3 = Orientation(ax, ay, bx, by, cx, cy);
  const double d4 = Orientation(ax, ay, bx, by, dx, dy);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
      ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  const auto on = [](double px, double py, double qx, double qy, double rx,
                     double ry) {
    return Within(px, qx, rx) && Within(py, qy, ry);
  };
  return (d1 == 0 && on(cx, cy, dx, dy, ax, ay)) ||
         (d2 == 0 && on(cx, cy, dx, dy, bx, by)) ||
         (d3 == 0 && on(ax, ay, bx, by, cx, cy)) ||
         (d4 == 0 && on(ax, ay, bx, by, dx, dy));
}

// True when a point of the arc's circle lies on the arc.
bool OnArc(const TSpan& s, double px, double py) {
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  const double a0 = std::atan2(s.Y0 - cy, s.X0 - cx);
  const double a = std::atan2(py - cy, px - cx);
  double turn = std::fmod(s.Piece.Clockwise ? a0 - a : a - a0, kTwoPi);
  if (turn < 0) turn += kTwoPi;
  constexpr double kSlack = 1e-9;
  return turn <= SweepOf(s) + kSlack || turn >= kTwoPi - kSlack;
}

// A straight piece and an arc that cross or touch.
bool SegmentMeetsArc(const TSpan& seg, const TSpan& arc) {
  const double dx = seg.Piece.X - seg.X0;
  const double dy = seg.Piece.Y - seg.Y0;
  const double fx = seg.X0 - arc.Piece.CenterX;
  const double fy = seg.Y0 - arc.Piece.CenterY;
  const double r = RadiusOf(arc);
  const double a = dx * dx + dy * dy;
  if (!(a > 0)) return false;
  const double b = 2 * (fx * dx + fy * dy);
  const double c = fx * fx + fy * fy - r * r;
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  for (const double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
    if (t < 0 || t > 1) continue;
    if (OnArc(arc, seg.X0 + t * dx, seg.Y0 + t * dy)) return true;
  }
  return false;
}

// Two arcs that cross or touch.
bool ArcsMeet(const TSpan& p, const TSpan& q) {
  const double r1 = RadiusOf(p);
  const double r2 = RadiusOf(q);
  const double ex = q.Piece.CenterX - p.Piece.CenterX;
  const double ey = q.Piece.CenterY - p.Piece.CenterY;
  const double d = std::sqrt(ex * ex + ey * ey);
  if (d == 0) {
    // One circle: the arcs meet where one's end lies on the other.
    return r1 == r2 && (OnArc(p, q.X0, q.Y0) ||
                        OnArc(p, q.Piece.X, q.Piece.Y) || OnArc(q, p.X0, p.Y0));
  }
  if (d > r1 + r2 || d < std::fabs(r1 - r2)) return false;
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const double mx = p.Piece.CenterX + a * ex / d;
  const double my = p.Piece.CenterY + a * ey / d;
  for (const double sign : {-1.0, 1.0}) {
    const double x = mx + sign * h * -ey / d;
    const double y = my + sign * h * ex / d;
    if (OnArc(p, x, y) && OnArc(q, x, y)) return true;
  }
  return false;
}

bool SpansMeet(const TSpan& a, const TSpan& b) {
  if (!a.Piece.Arc && !b.Piece.Arc) return SegmentsMeet(a, b);
  if (!a.Piece.Arc) return SegmentMeetsArc(a, b);
  if (!b.Piece.Arc) return SegmentMeetsArc(b, a);
  return ArcsMeet(a, b);
}

// True when the open chain has a point inside the closed outline or within
// the clearance of it, or crosses it.
// The spans of a closed outline with their bounds.
struct TSpans {
  std::vector<TSpan> Spans;
  std::vector<TBox> Boxes;
};

template <typename SideOfPoint>
bool Reaches(const TPath& open, const TSpans& outer, const TBox& outline_box,
             SideOfPoint side_of) {
  if (open.Pieces.size() * outer.Spans.size() > kMaxPiecePairs) return true;
  const TBox near = Grown(outline_box, kClearance);
  bool reached = false;
  const auto test = [&](double x, double y) {
    if (!reached && near.Contains(TBox{x, y, x, y}, 0))
      reached = side_of(x, y) != TSide::kOutside;
  };
  ForEachSpan(open, [&](const TSpan& s) {
    double mx = 0;
    double my = 0;
    MidpointOf(s, mx, my);
    test(s.X0, s.Y0);
    test(mx, my);
    test(s.Piece.X, s.Piece.Y);
  });
  if (reached) return true;
  ForEachSpan(open, [&](const TSpan& s) {
    if (reached) return;
    const TBox box = SpanBox(s);
    if (!Overlap(box, outline_box)) return;
    for (std::size_t k = 0; k < outer.Spans.size() && !reached; ++k) {
      if (Overlap(box, outer.Boxes[k])) reached = SpansMeet(s, outer.Spans[k]);
    }
  });
  return reached;
}

}  // namespace

TOpenChainReach ContoursReachedByOpenChains(const std::vector<TChain>& chains,
                                            const TPump& pump) {
  TOpenChainReach reach;
  reach.BeforeAll.assign(chains.size(), false);
  reach.Offsets.assign(chains.size() + 1, 0);
  std::vector<std::uint32_t> closed;
  bool any_open = false;
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (chains[c].Closed) {
      closed.push_back(c);
    } else {
      any_open = true;
    }
  }
  if (closed.empty() || !any_open) return reach;
  std::vector<TBox> boxes(chains.size());
  for (const std::uint32_t c : closed) boxes[c] = BoxOf(chains[c].Path);
  const ContourGrid grid(closed, boxes);
  std::unordered_map<std::uint32_t, BandedOutline> banded;
  std::unordered_map<std::uint32_t, TSpans> spans;
  std::vector<std::uint32_t> near;
  std::size_t budget = kMaxAllPiecePairs;
  PumpEvery pumping(pump, 1024);
  for (std::uint32_t e = 0; e < chains.size(); ++e) {
    reach.Offsets[e + 1] = reach.Offsets[e];
    if (chains[e].Closed) continue;
    pumping.Step();
    const TPath& open = chains[e].Path;
    const TBox box = Grown(BoxOf(open), kClearance);
    near.clear();
    const bool few_cells = grid.ForEachNear(box, kMaxCells, [&](std::size_t i) {
      if (Overlap(box, boxes[closed[i]])) near.push_back(closed[i]);
    });
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::size_t work = 0;
    for (const std::uint32_t o : near)
      work += open.Pieces.size() *
              std::min(chains[o].Path.Pieces.size(), kMaxPiecePairs);
    if (!few_cells || near.size() > kMaxReached || work > budget) {
      reach.BeforeAll[e] = true;
      continue;
    }
    budget -= work;
    for (const std::uint32_t o : near) {
      const TPath& outline = chains[o].Path;
      auto prepared = spans.find(o);
      if (prepared == spans.end()) {
        TSpans s;
        ForEachSpan(outline, [&s](const TSpan& span) {
          s.Spans.push_back(span);
          s.Boxes.push_back(SpanBox(span));
        });
        prepared = spans.emplace(o, std::move(s)).first;
      }
      const TSpans& outer = prepared->second;
      bool reached = false;
      if (outline.Pieces.size() <= kBandedPieces) {
        reached = Reaches(open, outer, boxes[o], [&](double x, double y) {
          return nesting::SideOf(outline, x, y);
        });
      } else {
        auto found = banded.find(o);
        if (found == banded.end())
          found = banded.emplace(o, BandedOutline(outline)).first;
        const BandedOutline& bands = found->second;
        reached = Reaches(open, outer, boxes[o], [&](double x, double y) {
          return bands.SideOf(x, y);
        });
      }
      if (reached) {
        reach.Contours.push_back(o);
        ++reach.Offsets[e + 1];
      }
    }
  }
  return reach;
}

}  // namespace kerflow
