#include "convert/cut_order/nesting.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

// A test point this close to the other outline says nothing: the two
// outlines touch there.
constexpr double kClearance = 2.5 * kJoinTolerance;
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

enum class TSide { kInside, kOutside, kOnOutline };

// Adds what one span of an outline tells about a point: whether the ray
// from it crosses the span, and whether the span passes close by.
void Weigh(const TSpan& s, double px, double py, int& crossings, bool& near) {
  if (s.Piece.Arc) {
    const double r = RadiusOf(s);
    const double cx = s.Piece.CenterX;
    const double cy = s.Piece.CenterY;
    const double dx = px - cx;
    const double dy = py - cy;
    // The distance to the whole circle bounds the distance to the arc.
    if (!near && std::fabs(std::sqrt(dx * dx + dy * dy) - r) <= kClearance)
      near = DistanceTo(s, px, py) <= kClearance;
    if (py > cy + r || py < cy - r || px > cx + r) return;
  } else if (!near) {
    near = DistanceTo(s, px, py) <= kClearance;
  }
  crossings += RayCrossings(s, px, py);
}

TSide Side(int crossings, bool near) {
  if (near) return TSide::kOnOutline;
  return crossings % 2 == 1 ? TSide::kInside : TSide::kOutside;
}

TSide SideOf(const TPath& outline, double px, double py) {
  int crossings = 0;
  bool near = false;
  ForEachSpan(outline,
              [&](const TSpan& s) { Weigh(s, px, py, crossings, near); });
  return Side(crossings, near);
}

// An outline of many pieces with its spans sorted into horizontal bands:
// only the spans of the band at a point's height can cross the ray from it
// or pass within the clearance of it.
class BandedOutline {
 public:
  explicit BandedOutline(const TPath& outline) {
    TBox all{outline.StartX, outline.StartY, outline.StartX, outline.StartY};
    std::vector<TBox> boxes;
    ForEachSpan(outline, [&](const TSpan& s) {
      TBox box{s.X0, s.Y0, s.X0, s.Y0};
      ExtendBox(box, s);
      ExtendBox(all, s);
      spans_.push_back(s);
      boxes.push_back(box);
    });
    min_y_ = all.MinY - kClearance;
    const double height = all.MaxY + kClearance - min_y_;
    bands_ = spans_.size() / 4 + 1;
    band_height_ = height / static_cast<double>(bands_);
    if (!(band_height_ > 0) || !std::isfinite(band_height_)) {
      bands_ = 1;
      band_height_ = 0;
    }
    offsets_.assign(bands_ + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint32_t> fill;
      if (pass == 1) {
        for (std::size_t b = 0; b < bands_; ++b) offsets_[b + 1] += offsets_[b];
        members_.resize(offsets_[bands_]);
        fill.assign(offsets_.begin(), offsets_.end() - 1);
      }
      for (std::uint32_t i = 0; i < spans_.size(); ++i) {
        const std::size_t b0 = Band(boxes[i].MinY - kClearance);
        const std::size_t b1 = Band(boxes[i].MaxY + kClearance);
        for (std::size_t b = b0; b <= b1; ++b) {
          if (pass == 0) {
            ++offsets_[b + 1];
          } else {
            members_[fill[b]++] = i;
          }
        }
      }
    }
  }

  TSide SideOf(double px, double py) const {
    int crossings = 0;
    bool near = false;
    const std::size_t b = Band(py);
    for (std::size_t k = offsets_[b]; k < offsets_[b + 1]; ++k)
      Weigh(spans_[members_[k]], px, py, crossings, near);
    return Side(crossings, near);
  }

 private:
  std::size_t Band(double y) const {
    if (!(band_height_ > 0)) return 0;
    const double b = std::floor((y - min_y_) / band_height_);
    if (!(b > 0)) return 0;
    if (b >= static_cast<double>(bands_ - 1)) return bands_ - 1;
    return static_cast<std::size_t>(b);
  }

  std::vector<TSpan> spans_;
  double min_y_ = 0;
  double band_height_ = 0;
  std::size_t bands_ = 1;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> members_;
};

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

// A grid over the bounds of all closed contours; each cell lists the
// contours whose bounds reach into it.
class ContourGrid {
 public:
  ContourGrid(const std::vector<std::uint32_t>& contours,
              const std::vector<TBox>& boxes) {
    all_ = boxes[contours.front()];
    for (const std::uint32_t c : contours) {
      const TBox& b = boxes[c];
      all_.MinX = std::min(all_.MinX, b.MinX);
      all_.MinY = std::min(all_.MinY, b.MinY);
      all_.MaxX = std::max(all_.MaxX, b.MaxX);
      all_.MaxY = std::max(all_.MaxY, b.MaxY);
    }
    side_ = static_cast<std::int64_t>(
        std::ceil(std::sqrt(static_cast<double>(contours.size()))));
    cell_w_ = (all_.MaxX - all_.MinX) / static_cast<double>(side_);
    cell_h_ = (all_.MaxY - all_.MinY) / static_cast<double>(side_);
    if (!(cell_w_ > 0) || !std::isfinite(cell_w_)) cell_w_ = 0;
    if (!(cell_h_ > 0) || !std::isfinite(cell_h_)) cell_h_ = 0;
    const auto cells = static_cast<std::size_t>(side_ * side_);
    offsets_.assign(cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint32_t> fill;
      if (pass == 1) {
        for (std::size_t i = 0; i < cells; ++i) offsets_[i + 1] += offsets_[i];
        members_.resize(offsets_[cells]);
        fill.assign(offsets_.begin(), offsets_.end() - 1);
      }
      for (const std::uint32_t c : contours) {
        const TBox& b = boxes[c];
        const std::int64_t x0 = Column(b.MinX);
        const std::int64_t x1 = Column(b.MaxX);
        const std::int64_t y0 = Row(b.MinY);
        const std::int64_t y1 = Row(b.MaxY);
        for (std::int64_t y = y0; y <= y1; ++y) {
          for (std::int64_t x = x0; x <= x1; ++x) {
            const auto cell = static_cast<std::size_t>(y * side_ + x);
            if (pass == 0) {
              ++offsets_[cell + 1];
            } else {
              members_[fill[cell]++] = c;
            }
          }
        }
      }
    }
  }

  // The contours whose bounds reach the cell of (x, y).
  template <typename Visit>
  void ForEachAt(double x, double y, Visit visit) const {
    const auto cell = static_cast<std::size_t>(Row(y) * side_ + Column(x));
    for (std::size_t i = offsets_[cell]; i < offsets_[cell + 1]; ++i)
      visit(members_[i]);
  }

 private:
  std::int64_t Index(double v, double from, double width) const {
    if (!(width > 0)) return 0;
    const double i = std::floor((v - from) / width);
    if (!(i > 0)) return 0;
    if (i >= static_cast<double>(side_ - 1)) return side_ - 1;
    return static_cast<std::int64_t>(i);
  }
  std::int64_t Column(double x) const { return Index(x, all_.MinX, cell_w_); }
  std::int64_t Row(double y) const { return Index(y, all_.MinY, cell_h_); }

  TBox all_;
  std::int64_t side_ = 1;
  double cell_w_ = 0;
  double cell_h_ = 0;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> members_;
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
    bounds_area[c] =
        (boxes[c].MaxX - boxes[c].MinX) * (boxes[c].MaxY - boxes[c].MinY);
  }
  const auto area_of = [&](std::uint32_t c) {
    if (area[c] < 0) area[c] = AreaOf(chains[c].Path);
    return area[c];
  };
  const auto smaller = [&](std::uint32_t a, std::uint32_t b) {
    if (bounds_area[a] != bounds_area[b])
      return bounds_area[a] < bounds_area[b];
    return area_of(a) < area_of(b);
  };
  const ContourGrid grid(closed, boxes);
  std::vector<std::uint32_t> candidates;
  std::unordered_map<std::uint32_t, BandedOutline> banded;
  PumpEvery pumping(pump, 4096);
  for (const std::uint32_t c : closed) {
    pumping.Step();
    candidates.clear();
    const TPath& path = chains[c].Path;
    grid.ForEachAt(path.StartX, path.StartY, [&](std::uint32_t o) {
      if (boxes[o].Contains(boxes[c], kJoinTolerance) && smaller(c, o))
        candidates.push_back(o);
    });
    std::sort(candidates.begin(), candidates.end(),
              [&](std::uint32_t a, std::uint32_t b) {
                if (smaller(a, b)) return true;
                if (smaller(b, a)) return false;
                return a < b;
              });
    for (const std::uint32_t o : candidates) {
      const TPath& outer = chains[o].Path;
      bool inside = false;
      if (outer.Pieces.size() > kBandedPieces) {
        auto found = banded.find(o);
        if (found == banded.end())
          found = banded.emplace(o, BandedOutline(outer)).first;
        const BandedOutline& bands = found->second;
        inside = LiesInside(path, boxes[o], [&bands](double x, double y) {
          return bands.SideOf(x, y);
        });
      } else {
        inside = LiesInside(path, boxes[o], [&outer](double x, double y) {
          return SideOf(outer, x, y);
        });
      }
      if (inside) {
        surrounding[c] = o;
        break;
      }
    }
  }
  return surrounding;
}

}  // namespace kerflow
