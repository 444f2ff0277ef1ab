#include "convert/cut_order/nesting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "convert/cut_order/nesting_index.h"
#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

using nesting::BandedOutline;
using nesting::BoxOf;
using nesting::ContourGrid;
using nesting::kClearance;
using nesting::TSide;

// A contour that hugs another is judged by this many of its pieces at most.
constexpr std::size_t kMaxTestPieces = 16;

double AreaOf(const TPath& path) {
  double area = 0;
  ForEachSpan(path, [&area](const TSpan& s) { area += SignedAreaTerm(s); });
  return std::fabs(area);
}

// Outlines of more pieces than this are looked at through their bands.
constexpr std::size_t kBandedPieces = 48;

// Where the inner contour lies against the outer outline: the first test
// point clear of the outline tells; kOnOutline when none is, the outlines
// running together.
template <typename SideOfPoint>
TSide SideOfContour(const TPath& inner, const TBox& outer_box,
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
      if (!outer_box.Contains(TBox{px, py, px, py}, kClearance))
        return TSide::kOutside;
      const TSide side = side_of(px, py);
      if (side != TSide::kOnOutline) return side;
    }
  }
  return TSide::kOnOutline;
}

// A bounds' or outline's area for comparing sizes: one too large to
// measure counts as the largest.
double Measure(double area) { return std::isnan(area) ? HUGE_VAL : area; }

// True when the closed chain passes one of its points twice before it is
// back at its start. Its pieces start exactly where the one before ends,
// so the points compare exactly.
bool PassesAPointTwice(const TPath& path) {
  const std::size_t n = path.Pieces.size();  // points, the start first
  const auto x = [&path](std::size_t i) {
    return i == 0 ? path.StartX : path.Pieces[i - 1].X;
  };
  const auto y = [&path](std::size_t i) {
    return i == 0 ? path.StartY : path.Pieces[i - 1].Y;
  };
  if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (x(i) == x(j) && y(i) == y(j)) return true;
      }
    }
    return false;
  }
  std::vector<std::pair<double, double>> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) points.emplace_back(x(i), y(i));
  std::sort(points.begin(), points.end());
  return std::adjacent_find(points.begin(), points.end()) != points.end();
}

// The simple loops of a closed chain that passes a point twice: two
// outlines joined where they touch, a figure-8 or one loop within another,
// are taken one by one, each the run between two passes of a point.
std::vector<TPath> LoopsOf(const TPath& path) {
  std::vector<TPath> loops;
  std::map<std::pair<double, double>, std::size_t> reached;  // stack sizes
  std::vector<TSpan> stack;
  reached[{path.StartX, path.StartY}] = 0;
  ForEachSpan(path, [&](const TSpan& s) {
    stack.push_back(s);
    const std::pair<double, double> end{s.Piece.X, s.Piece.Y};
    const auto found = reached.find(end);
    if (found == reached.end()) {
      reached.emplace(end, stack.size());
      return;
    }
    const std::size_t from = found->second;
    TPath loop;
    loop.Layer = path.Layer;
    loop.StartX = stack[from].X0;
    loop.StartY = stack[from].Y0;
    for (std::size_t k = from; k < stack.size(); ++k) {
      loop.Pieces.push_back(stack[k].Piece);
      if (k + 1 < stack.size())
        reached.erase({stack[k].Piece.X, stack[k].Piece.Y});
    }
    stack.resize(from);
    loops.push_back(std::move(loop));
  });
  return loops;
}

// Closed outlines as the inner contours are tested against them: a chain
// as it is, or each simple loop of one that passes a point twice, each
// with its bounds and area, and its bands when it has many pieces.
class OuterOutlines {
 public:
  OuterOutlines(const std::vector<TChain>& chains,
                const std::vector<TBox>& boxes)
      : chains_(chains), boxes_(boxes) {}

  // True when the inner contour lies inside a loop of the outer chain.
  // Where the two run together all round (every test point within the
  // clearance of the outline), the one of the smaller area is inside.
  template <typename AreaOfChain>
  bool Inside(std::uint32_t inner, std::uint32_t outer, AreaOfChain area_of) {
    const TLoops& loops = LoopsFor(outer);
    if (loops.Paths.empty()) {
      return Holds(
          chains_[inner].Path, boxes_[outer], chains_[outer].Path,
          Key(outer, 0), [&] { return area_of(outer); },
          [&] { return area_of(inner); });
    }
    for (std::size_t k = 0; k < loops.Paths.size(); ++k) {
      if (!loops.Boxes[k].Contains(boxes_[inner], kJoinTolerance)) continue;
      const TPath& loop = loops.Paths[k];
      if (Holds(
              chains_[inner].Path, loops.Boxes[k], loop, Key(outer, k + 1),
              [&] { return Measure(AreaOf(loop)); },
              [&] { return area_of(inner); })) {
        return true;
      }
    }
    return false;
  }

 private:
  struct TLoops {
    std::vector<TPath> Paths;
    std::vector<TBox> Boxes;
  };

  static std::uint64_t Key(std::uint32_t chain, std::size_t loop) {
    return (static_cast<std::uint64_t>(chain) << 32) | loop;
  }

  // The loops of a chain that passes a point twice, none for other chains.
  const TLoops& LoopsFor(std::uint32_t chain) {
    static const TLoops kNoLoops;
    if (looped_.empty()) looped_.assign(chains_.size(), kUnknown);
    if (looped_[chain] == kUnknown) {
      const TPath& path = chains_[chain].Path;
      looped_[chain] = PassesAPointTwice(path) ? kLooped : kSimple;
      if (looped_[chain] == kLooped) {
        TLoops loops;
        loops.Paths = LoopsOf(path);
        for (const TPath& loop : loops.Paths)
          loops.Boxes.push_back(BoxOf(loop));
        loops_.emplace(chain, std::move(loops));
      }
    }
    if (looped_[chain] == kSimple) return kNoLoops;
    return loops_.find(chain)->second;
  }

  template <typename OuterArea, typename InnerArea>
  bool Holds(const TPath& inner, const TBox& outer_box, const TPath& outer,
             std::uint64_t key, OuterArea outer_area, InnerArea inner_area) {
    TSide side;
    if (outer.Pieces.size() <= kBandedPieces) {
      side = SideOfContour(inner, outer_box, [&outer](double x, double y) {
        return nesting::SideOf(outer, x, y);
      });
    } else {
      auto found = banded_.find(key);
      if (found == banded_.end())
        found = banded_.emplace(key, BandedOutline(outer)).first;
      const BandedOutline& bands = found->second;
      side = SideOfContour(inner, outer_box, [&bands](double x, double y) {
        return bands.SideOf(x, y);
      });
    }
    if (side == TSide::kOnOutline) return inner_area() < outer_area();
    return side == TSide::kInside;
  }

  const std::vector<TChain>& chains_;
  const std::vector<TBox>& boxes_;
  enum : std::uint8_t { kUnknown, kSimple, kLooped };
  std::vector<std::uint8_t> looped_;  // by chain
  std::unordered_map<std::uint32_t, TLoops> loops_;
  std::unordered_map<std::uint64_t, BandedOutline> banded_;
};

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
  // Sorted by the bounds first, then runs of equal bounds by area.
  std::vector<std::pair<double, std::uint32_t>> by_bounds;
  by_bounds.reserve(closed.size());
  for (const std::uint32_t c : closed)
    by_bounds.emplace_back(bounds_area[c], c);
  std::sort(by_bounds.begin(), by_bounds.end());
  std::vector<std::uint32_t> order;
  order.reserve(closed.size());
  for (const auto& entry : by_bounds) order.push_back(entry.second);
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && by_bounds[j].first == by_bounds[i].first) ++j;
    if (j - i > 1) {
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(i),
                order.begin() + static_cast<std::ptrdiff_t>(j),
                [&](std::uint32_t a, std::uint32_t b) {
                  if (area_of(a) != area_of(b)) return area_of(a) < area_of(b);
                  return a < b;
                });
    }
    i = j;
  }
  std::vector<std::size_t> larger(order.size());
  std::vector<std::size_t> place(chains.size(), 0);
  for (std::size_t i = order.size(); i-- > 0;) {
    place[order[i]] = i;
    larger[i] = i + 1 < order.size() && !smaller(order[i], order[i + 1])
                    ? larger[i + 1]
                    : i + 1;
  }
  const ContourGrid grid(order, boxes);
  OuterOutlines outlines(chains, boxes);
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
                     if (!outlines.Inside(c, o, area_of)) return false;
                     surrounding[c] = o;
                     return true;
                   });
  }
  return surrounding;
}

}  // namespace kerflow
