#include "convert/cut_order/nesting.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "convert/cut_order/nesting_index.h"
#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

using nesting::BandedOutline;
using nesting::ContourGrid;
using nesting::kClearance;
using nesting::TSide;

// A contour that hugs another is judged by this many of its pieces at most.
constexpr std::size_t kMaxTestPieces = 16;

template <typename Visit>
void ForEachSpan(const TPath& path, Visit visit) {
  TSpan span;
  span.X0 = path.StartX;
  span.Y0 = path.StartY;
  for (const auto& piece : path.Pieces) {
    span.Piece = piece;
    visit(span);
    span.X0 = piece.X;
    span.Y0 = piece.Y;
  }
}

TBox BoxOf(const TPath& path) {
  TBox box{path.StartX, path.StartY, path.StartX, path.StartY};
  ForEachSpan(path, [&box](const TSpan& s) { ExtendBox(box, s); });
  return box;
}

double AreaOf(const TPath& path) {
  double area = 0;
  ForEachSpan(path, [&area](const TSpan& s) { area += SignedAreaTerm(s); });
  return std::fabs(area);
}

// Outlines of more pieces than this are looked at through their bands.
constexpr std::size_t kBandedPieces = 48;

template <typename SideOfPoint>
bool LiesInside(const TPath& inner, const TBox& outer_box,
                SideOfPoint side_of) {
  const std::size_t pieces = inner.Pieces.size();
  const std::size_t step =
      pieces <= kMaxTestPieces ? 1 : pieces / kMaxTestPieces;
  TSpan span;
  for (std::size_t i = 0; i < pieces; i += step) {
    span.X0 = i == 0 ? inner.StartX : inner.Pieces[i - 1].X;
    span.Y0 = i == 0 ? inner.StartY : inner.Pieces[i - 1].Y;
    span.Piece = inner.Pieces[i];
    double mx = 0;
    double my = 0;
    MidpointOf(span, mx, my);
    for (const auto& [px, py] : {std::pair{span.X0, span.Y0}, {mx, my}}) {
      if (!outer_box.Contains(TBox{px, py, px, py}, kClearance)) return false;
      const TSide side = side_of(px, py);
      if (side != TSide::kOnOutline) return side == TSide::kInside;
    }
  }
  return false;  // the outlines run together
}

// A bounds' or outline's area for comparing sizes: one too large to
// measure counts as the largest.
double Measure(double area) { return std::isnan(area) ? HUGE_VAL : area; }

bool Inside(const TPath& inner, const TPath& outer, const TBox& outer_box,
            std::uint32_t outer_no,
            std::unordered_map<std::uint32_t, BandedOutline>& banded) {
  if (outer.Pieces.size() <= kBandedPieces) {
    return LiesInside(inner, outer_box, [&outer](double x, double y) {
      return nesting::SideOf(outer, x, y);
    });
  }
  auto found = banded.find(outer_no);
  if (found == banded.end())
    found = banded.emplace(outer_no, BandedOutline(outer)).first;
  const BandedOutline& bands = found->second;
  return LiesInside(inner, outer_box, [&bands](double x, double y) {
    return bands.SideOf(x, y);
  });
}

}  // namespace

std::vector<std::uint32_t> SurroundingContours(
    const std::vector<TChain>& chains, const TPump& pump) {
  std::vector<std::uint32_t> surrounding(chains.size(), kNoSurrounding);
  std::vector<std::uint32_t> closed;
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (chains[c].Closed) closed.push_back(c);
  }
  if (closed.size() < 2) return surrounding;
  std::vector<TBox> boxes(chains.size());
  // A contour inside another has the smaller bounds, or bounds as large
  // and a smaller area; a contour that crosses itself may enclose more than
  // its signed area says, so the bounds come first.
  // The area is worked out only where the bounds are as large.
  std::vector<double> bounds_area(chains.size(), 0);
  std::vector<double> area(chains.size(), -1);
  for (const std::uint32_t c : closed) {
    boxes[c] = BoxOf(chains[c].Path);
    bounds_area[c] = Measure((boxes[c].MaxX - boxes[c].MinX) *
                             (boxes[c].MaxY - boxes[c].MinY));
  }
  const auto area_of = [&](std::uint32_t c) {
    if (area[c] < 0) area[c] = Measure(AreaOf(chains[c].Path));
    return area[c];
  };
  const auto smaller = [&](std::uint32_t a, std::uint32_t b) {
    if (bounds_area[a] != bounds_area[b])
      return bounds_area[a] < bounds_area[b];
    return area_of(a) < area_of(b);
  };
  // The contours from the smallest up, each candidate for the contours
  // before it; of contours as large, the earliest first. `larger[i]` is
  // the first place of a contour larger than the one at place i.
  std::vector<std::uint32_t> order = closed;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (smaller(a, b)) return true;
    if (smaller(b, a)) return false;
    return a < b;
  });
  std::vector<std::size_t> larger(order.size());
  std::vector<std::size_t> place(chains.size(), 0);
  for (std::size_t i = order.size(); i-- > 0;) {
    place[order[i]] = i;
    larger[i] = i + 1 < order.size() && !smaller(order[i], order[i + 1])
                    ? larger[i + 1]
                    : i + 1;
  }
  const ContourGrid grid(order, boxes);
  std::unordered_map<std::uint32_t, BandedOutline> banded;
  PumpEvery pumping(pump, 4096);
  for (const std::uint32_t c : closed) {
    pumping.Step();
    const TPath& path = chains[c].Path;
    // The smallest larger contour whose bounds hold this one's and whose
    // outline holds it.
    grid.ForEachAt(path.StartX, path.StartY, larger[place[c]],
                   [&](std::size_t i) {
                     const std::uint32_t o = order[i];
                     if (!boxes[o].Contains(boxes[c], kJoinTolerance))
                       return false;
                     if (!Inside(path, chains[o].Path, boxes[o], o, banded))
                       return false;
                     surrounding[c] = o;
                     return true;
                   });
  }
  return surrounding;
}

}  // namespace kerflow
