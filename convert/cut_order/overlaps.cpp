#include "convert/cut_order/overlaps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/second_core.h"

namespace kerflow {
namespace {

bool SameXY(double x0, double y0, double x1, double y1) {
  return x0 == x1 && y0 == y1;
}

// A piece with the measures the search asks for again and again, each
// worked out once by the function that works it out everywhere, and so the
// same to the last bit.
struct TMeasured {
  explicit TMeasured(const TSpan& s) : S(s), Full(IsFullCircle(s)) {
    if (s.Piece.Arc) {
      From = StartAngle(s);
      Sweep = SweepFrom(s, From);
      Radius = RadiusOf(s);
      Length = Sweep * Radius;  // as LengthOf has it
    } else {
      Length = LengthOf(s);
    }
  }
  TSpan S;
  bool Full;  // a full circle
  double Length = 0;
  // Arcs only: the direction of the start, the angle turned through and
  // the radius.
  double From = 0;
  double Sweep = 0;
  double Radius = 0;
};

// Where along the span (0 at its start, 1 at its end) the point nearest to
// (x, y) lies; off an arc's range, at the nearer of its ends.
double ParamOf(const TMeasured& m, double x, double y) {
  const TSpan& s = m.S;
  if (!s.Piece.Arc) {
    const double dx = s.Piece.X - s.X0;
    const double dy = s.Piece.Y - s.Y0;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return 0;
    const double t = ((x - s.X0) * dx + (y - s.Y0) * dy) / len2;
    return std::clamp(t, 0.0, 1.0);
  }
  const double sweep = m.Sweep;
  const double a = std::atan2(y - s.Piece.CenterY, x - s.Piece.CenterX);
  const double from = m.From;
  const double turned = Turn(s.Piece.Clockwise ? from - a : a - from);
  if (turned <= sweep) return turned / sweep;
  return turned - sweep < kTwoPi - turned ? 1.0 : 0.0;
}

double ParamOf(const TSpan& s, double x, double y) {
  return ParamOf(TMeasured(s), x, y);
}

void PointAt(const TMeasured& m, double t, double& x, double& y) {
  const TSpan& s = m.S;
  if (t <= 0) {
    x = s.X0;
    y = s.Y0;
  } else if (t >= 1 && !m.Full) {
    x = s.Piece.X;
    y = s.Piece.Y;
  } else if (!s.Piece.Arc) {
    x = s.X0 + (s.Piece.X - s.X0) * t;
    y = s.Y0 + (s.Piece.Y - s.Y0) * t;
  } else {
    const double turned = m.Sweep * t;
    const double a = m.From + (s.Piece.Clockwise ? -turned : turned);
    const double r = m.Radius;
    x = s.Piece.CenterX + r * std::cos(a);
    y = s.Piece.CenterY + r * std::sin(a);
  }
}

// True when (px, py) lies within the tolerance of the piece: the same as
// DistanceTo(piece) <= kOverlapTolerance. That distance is either the one
// to the arc's circle or the one to the nearer end, as the point's
// direction lies on the arc or off it; where both are near or both are far,
// the direction need not be worked out.
bool Within(const TMeasured& m, double px, double py) {
  const TSpan& s = m.S;
  if (!s.Piece.Arc) return DistanceTo(s, px, py) <= kOverlapTolerance;
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  const double to_centre = Distance(cx, cy, px, py);
  const bool near_circle = std::fabs(to_centre - m.Radius) <= kOverlapTolerance;
  const bool near_end =
      std::min(Distance(s.X0, s.Y0, px, py),
               Distance(s.Piece.X, s.Piece.Y, px, py)) <= kOverlapTolerance;
  if (near_circle == near_end) return near_circle;
  const double a = std::atan2(py - cy, px - cx);
  if (to_centre > 0 &&
      Turn(s.Piece.Clockwise ? m.From - a : a - m.From) <= m.Sweep) {
    return near_circle;
  }
  return near_end;
}

// A stretch of a piece that pieces drawn before it cover. A boundary
// inside the piece ends where a covering piece ends, and moves there.
struct TCovered {
  double From = 0;
  double To = 0;
  bool SnapFrom = false;
  bool SnapTo = false;
  double FromX = 0, FromY = 0, ToX = 0, ToY = 0;
  std::uint32_t FromBy = 0;  // the kept pieces that cover either boundary
  std::uint32_t ToBy = 0;
};

// True when every point of `p` between the parameters lies within the
// tolerance of `q`, judged at points a fraction of a millimetre apart.
bool RunsAlong(const TMeasured& p, double from, double to, const TMeasured& q) {
  const double length = p.Length * (to - from);
  const int samples =
      std::clamp(static_cast<int>(std::ceil(length / 0.25)), 4, 64);
  for (int i = 0; i <= samples; ++i) {
    double x = 0;
    double y = 0;
    PointAt(p, from + (to - from) * i / samples, x, y);
    if (!Within(q, x, y)) return false;
  }
  return true;
}

// The stretches of `p` that `q` covers: none, or one (two where a stretch
// of a full circle runs over its start).
int CoveredBy(const TMeasured& pm, const TSpan& q, TCovered out[2]) {
  const TSpan& p = pm.S;
  if (!p.Piece.Arc && !q.Piece.Arc) {
    // Straight pieces that cross at an angle run within the tolerance of
    // each other for no longer than the shorter could be covered.
    const double px = p.Piece.X - p.X0;
    const double py = p.Piece.Y - p.Y0;
    const double qx = q.Piece.X - q.X0;
    const double qy = q.Piece.Y - q.Y0;
    const double lp = std::sqrt(px * px + py * py);
    const double lq = std::sqrt(qx * qx + qy * qy);
    const double cross = std::fabs(px * qy - py * qx);
    // sin(angle) * shorter length, with a margin for the tolerance.
    if (cross > 4 * kOverlapTolerance * std::max(lp, lq)) return 0;
  }
  if (IsFullCircle(q)) {
    if (!RunsAlong(pm, 0, 1, TMeasured(q))) return 0;
    out[0] = TCovered{0, 1};
    return 1;
  }
  const double ta = ParamOf(pm, q.X0, q.Y0);
  const double tb = ParamOf(pm, q.Piece.X, q.Piece.Y);
  // An end of `q` bounds the stretch only where it lies on `p`.
  const auto on_p = [&](double x, double y) { return Within(pm, x, y); };
  TCovered c;
  const bool forward = ta <= tb;
  c.From = forward ? ta : tb;
  c.To = forward ? tb : ta;
  c.FromX = forward ? q.X0 : q.Piece.X;
  c.FromY = forward ? q.Y0 : q.Piece.Y;
  c.ToX = forward ? q.Piece.X : q.X0;
  c.ToY = forward ? q.Piece.Y : q.Y0;
  c.SnapFrom = c.From > 0;
  c.SnapTo = c.To < 1;
  if ((c.SnapFrom && !on_p(c.FromX, c.FromY)) ||
      (c.SnapTo && !on_p(c.ToX, c.ToY))) {
    return 0;
  }
  const double length = pm.Length;
  if (pm.Full) {
    const TMeasured qm(q);
    // The stretch may run from `From` over the circle's start to `To`.
    if ((c.To - c.From) * length > 1e-9 && RunsAlong(pm, c.From, c.To, qm)) {
      out[0] = c;
      return 1;
    }
    if (!RunsAlong(pm, c.To, 1, qm) || !RunsAlong(pm, 0, c.From, qm)) return 0;
    out[0] = TCovered{c.To, 1, c.SnapTo, false, c.ToX, c.ToY, 0, 0};
    out[1] = TCovered{0, c.From, false, c.SnapFrom, 0, 0, c.FromX, c.FromY};
    return 2;
  }
  if (!((c.To - c.From) * length > 1e-9)) return 0;
  if (!RunsAlong(pm, c.From, c.To, TMeasured(q))) return 0;
  out[0] = c;
  return 1;
}

// The drawn pieces by their bounds, grown by the tolerance: a tree of boxes
// over the pieces sorted about their middles, each node holding the bounds
// of all below it, so that a look-up visits only the pieces whose bounds
// meet the ones asked about. A node of at most twelve boxes is a leaf whose
// boxes are looked at in a row: the tree then has a node for every three to
// six boxes, numbered as a heap (the root 1, the halves of node n 2n and
// 2n + 1), and is built and walked that much faster. Long pieces side by side
// (outlines one around another) stay apart in it, as no grid of one cell size
// keeps them. The boxes are held in single precision about a point of the
// drawing, each rounded outwards: a box then meets every box the exact one
// meets, and a few more, which the exact look at the pieces sorts out.
class PieceBoxes {
 public:
  PieceBoxes(double origin_x, double origin_y, std::size_t count)
      : origin_x_(origin_x), origin_y_(origin_y) {
    items_.reserve(count);
  }

  // A box and the piece it bounds (a stretch of it).
  void Add(const TBox& box, std::uint32_t owner) {
    items_.push_back(TItem{Outward(box), owner});
  }

  // Once every box is added, the items are kept in the tree's order.
  void Build() {
    if (items_.empty()) return;
    // The halves of a node differ by one box at most, so that every leaf
    // lies at most as deep as the first depth whose nodes are all leaves.
    std::size_t depth = 0;
    while (((items_.size() - 1) >> depth) + 1 > kLeafBoxes) ++depth;
    nodes_.resize(std::size_t{2} << depth);
    // The halves of the root are built side by side, on both cores: each
    // is sorted within its own items and bounds its own nodes.
    const std::size_t all = items_.size();
    const std::size_t mid = Split(1, 0, all);
    if (mid == all) return;
    Beside<bool> right([this, mid, all] {
      Build(3, mid, all);
      return true;
    });
    Build(2, 0, mid);
    right.Wait();
  }

  // The piece of each box that meets `box`, in no particular order and
  // perhaps more than once; `steps` counts the boxes looked at.
  template <typename Visit>
  void ForEachMeeting(const TBox& box, std::size_t& steps, Visit visit) const {
    if (!items_.empty())
      Visit_(1, 0, items_.size(), Outward(box), steps, visit);
  }

 private:
  struct TFloatBox {
    float MinX, MinY, MaxX, MaxY;
  };
  struct TItem {
    TFloatBox Box;
    std::uint32_t Owner;
  };
  static constexpr std::size_t kLeafBoxes = 12;

  // Rounded down and up; far beyond any drawing, clamped.
  static float Down(double v) {
    const float f = static_cast<float>(std::clamp(v, -1e38, 1e38));
    return static_cast<double>(f) > v ? Next(f, false) : f;
  }
  static float Up(double v) {
    const float f = static_cast<float>(std::clamp(v, -1e38, 1e38));
    return static_cast<double>(f) < v ? Next(f, true) : f;
  }
  // The float next to a finite `f`, upwards or downwards: what nextafter
  // gives, without a call for each side of each box.
  static float Next(float f, bool up) {
    if (f == 0) {
      const float least = std::numeric_limits<float>::denorm_min();
      return up ? least : -least;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Away from zero the magnitude grows, towards it it shrinks.
    if ((f > 0) == up) {
      ++bits;
    } else {
      --bits;
    }
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  TFloatBox Outward(const TBox& b) const {
    return TFloatBox{Down(b.MinX - origin_x_), Down(b.MinY - origin_y_),
                     Up(b.MaxX - origin_x_), Up(b.MaxY - origin_y_)};
  }

  static bool Meet(const TFloatBox& a, const TFloatBox& b) {
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY &&
           b.MinY <= a.MaxY;
  }

  void Build(std::size_t node, std::size_t lo, std::size_t hi) {
    const std::size_t mid = Split(node, lo, hi);
    if (mid == hi) return;
    Build(2 * node, lo, mid);
    Build(2 * node + 1, mid, hi);
  }

  // Bounds the node's items; unless it is a leaf, sorts them about the
  // middle of the longer side of its bounds and returns where its second
  // half starts (`hi` for a leaf).
  std::size_t Split(std::size_t node, std::size_t lo, std::size_t hi) {
    TFloatBox all = items_[lo].Box;
    for (std::size_t i = lo + 1; i < hi; ++i) {
      const TFloatBox& b = items_[i].Box;
      all.MinX = std::min(all.MinX, b.MinX);
      all.MinY = std::min(all.MinY, b.MinY);
      all.MaxX = std::max(all.MaxX, b.MaxX);
      all.MaxY = std::max(all.MaxY, b.MaxY);
    }
    nodes_[node] = all;
    if (hi - lo <= kLeafBoxes) return hi;
    const std::size_t mid = lo + (hi - lo) / 2;
    const bool by_x = all.MaxX - all.MinX >= all.MaxY - all.MinY;
    const auto at = [this](std::size_t k) {
      return items_.begin() + static_cast<std::ptrdiff_t>(k);
    };
    std::nth_element(at(lo), at(mid), at(hi),
                     [by_x](const TItem& a, const TItem& b) {
                       const TFloatBox& p = a.Box;
                       const TFloatBox& q = b.Box;
                       return by_x ? p.MinX + p.MaxX < q.MinX + q.MaxX
                                   : p.MinY + p.MaxY < q.MinY + q.MaxY;
                     });
    return mid;
  }

  // Each box looked at is a step: a node's, or where a leaf's bounds meet
  // the box, each of its boxes instead, as if each were a node of its own.
  template <typename Visit>
  void Visit_(std::size_t node, std::size_t lo, std::size_t hi,
              const TFloatBox& box, std::size_t& steps, Visit& visit) const {
    for (;;) {
      if (!Meet(nodes_[node], box)) {
        ++steps;
        return;
      }
      if (hi - lo <= kLeafBoxes) {
        for (std::size_t i = lo; i < hi; ++i) {
          ++steps;
          if (Meet(items_[i].Box, box)) visit(items_[i].Owner);
        }
        return;
      }
      ++steps;
      const std::size_t mid = lo + (hi - lo) / 2;
      Visit_(2 * node, lo, mid, box, steps, visit);
      node = 2 * node + 1;
      lo = mid;
    }
  }

  double origin_x_;
  double origin_y_;
  std::vector<TItem> items_;
  std::vector<TFloatBox> nodes_;  // the bounds of each node's items
};

// How many stretches of about `length` the span is looked at in.
int StretchCount(double span_length, double length) {
  const double pieces = std::ceil(span_length / length);
  return pieces > 1 ? (pieces < 1e6 ? static_cast<int>(pieces) : 1000000) : 1;
}

int StretchCount(const TSpan& s, double length) {
  return StretchCount(LengthOf(s), length);
}

// ExtendBox of a whole piece whose measures are known.
void ExtendBox(TBox& box, const TMeasured& m) {
  ExtendBoxSwept(box, m.S, m.From, m.Sweep);
}

// What may run along a stretch within the tolerance lies within its bounds
// grown by it.
TBox GrownByTolerance(TBox box) {
  box.MinX -= kOverlapTolerance;
  box.MinY -= kOverlapTolerance;
  box.MaxX += kOverlapTolerance;
  box.MaxY += kOverlapTolerance;
  return box;
}

// The bounds of the span's stretches of about `length` each, grown by the
// tolerance: what may run along a stretch lies within its bounds.
template <typename Visit>
void ForEachStretch(const TSpan& s, double length, Visit visit) {
  const TMeasured measured(s);
  const int n = StretchCount(measured.Length, length);
  if (n == 1) {
    TBox box{s.X0, s.Y0, s.X0, s.Y0};
    ExtendBox(box, measured);
    visit(GrownByTolerance(box));
    return;
  }
  double x0 = s.X0;
  double y0 = s.Y0;
  for (int k = 1; k <= n; ++k) {
    double x1 = s.Piece.X;
    double y1 = s.Piece.Y;
    if (k < n) PointAt(measured, static_cast<double>(k) / n, x1, y1);
    TSpan part = s;
    part.X0 = x0;
    part.Y0 = y0;
    part.Piece.X = x1;
    part.Piece.Y = y1;
    if (n > 1 && part.Piece.Arc && x0 == x1 && y0 == y1) part.Piece.Arc = false;
    TBox box{x0, y0, x0, y0};
    ExtendBox(box, part);
    visit(GrownByTolerance(box));
    x0 = x1;
    y0 = y1;
  }
}

// The pieces of the paths, 40 bytes each, in blocks of 4096: a piece
// starts where the one before it ends, or at its path's start. The blocks
// already passed are let go while the paths are made again, so that a
// large drawing's pieces are not held twice.
class SpanBlocks {
 public:
  void Reserve(std::size_t pieces, std::size_t paths) {
    blocks_.reserve(pieces / kBlock + 1);
    starts_.reserve(paths);
  }
  void AddPath(const TPath& path) {
    const auto number = static_cast<std::uint32_t>(starts_.size());
    starts_.push_back(TPoint{path.StartX, path.StartY});
    bool first = true;
    for (const TPathPiece& piece : path.Pieces) {
      if (size_ % kBlock == 0) blocks_.emplace_back(new TStored[kBlock]);
      blocks_.back()[size_ % kBlock] =
          TStored{piece.X, piece.Y,   piece.CenterX,   piece.CenterY,
                  number,  piece.Arc, piece.Clockwise, first};
      first = false;
      ++size_;
    }
  }
  TSpan operator[](std::size_t i) const {
    const TStored& s = At(i);
    TSpan span;
    if (s.First) {
      span.X0 = starts_[s.Path].X;
      span.Y0 = starts_[s.Path].Y;
    } else {
      const TStored& before = At(i - 1);
      span.X0 = before.X;
      span.Y0 = before.Y;
    }
    span.Piece.X = s.X;
    span.Piece.Y = s.Y;
    span.Piece.CenterX = s.CenterX;
    span.Piece.CenterY = s.CenterY;
    span.Piece.Arc = s.Arc;
    span.Piece.Clockwise = s.Clockwise;
    return span;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Lets go of the blocks before the `i`th piece and the one before it.
  void ReleaseBefore(std::size_t i) {
    for (; i > 0 && released_ < (i - 1) / kBlock; ++released_)
      blocks_[released_].reset();
  }

 private:
  struct TStored {
    double X, Y, CenterX, CenterY;
    std::uint32_t Path;
    bool Arc, Clockwise;
    bool First;  // of its path
  };
  struct TPoint {
    double X, Y;
  };
  const TStored& At(std::size_t i) const {
    return blocks_[i / kBlock][i % kBlock];
  }

  static constexpr std::size_t kBlock = 4096;
  std::vector<std::unique_ptr<TStored[]>> blocks_;
  std::vector<TPoint> starts_;  // of each path
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

// The cell of an arc's circle, by centre and radius, in steps of twice the
// tolerance: arcs of one circle lie in the same cell or next to it.
void CircleCell(const TSpan& s, std::int64_t cell[3]) {
  const double step = 2 * kOverlapTolerance;
  const double v[3] = {s.Piece.CenterX, s.Piece.CenterY, RadiusOf(s)};
  for (int i = 0; i < 3; ++i) {
    const double c = std::floor(v[i] / step);
    cell[i] = c > -4e18 && c < 4e18 ? static_cast<std::int64_t>(c) : 0;
  }
}

std::uint64_t CircleKey(std::int64_t x, std::int64_t y, std::int64_t r) {
  return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
         static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
         static_cast<std::uint64_t>(r);
}

// The arcs by the key of their circle's cell, each key's arcs in the file's
// order. Every arc asks for the 27 cells around its own. Its own cell is
// known from the start, and nearly all the others are empty: a bit per
// slot, small enough to stay in the cache, says so before the table itself
// is read.
class CircleIndex {
 public:
  // `arcs`: the pieces listed, in the file's order.
  CircleIndex(const SpanBlocks& spans, const std::vector<std::uint32_t>& arcs) {
    // Filled to between 40 and 80 %: few probes, and no more room than
    // that on a drawing of many circles.
    std::size_t size = 16;
    while (size < arcs.size() + arcs.size() / 4) size *= 2;
    mask_ = size - 1;
    slots_.assign(size, TSlot{});
    filter_mask_ = 16 * size - 1;
    filter_.assign((filter_mask_ + 1) / 64, 0);
    // Each arc's slot, kept in its place in `own_` until the arcs are
    // listed: the table does not move meanwhile.
    own_.resize(arcs.size());
    for (std::size_t a = 0; a < arcs.size(); ++a) {
      const std::uint64_t key = KeyOf(spans[arcs[a]]);
      const std::size_t at = Find(key);
      slots_[at].Key = key;
      ++slots_[at].Count;
      own_[a].Begin = static_cast<std::uint32_t>(at);
    }
    std::uint32_t from = 0;
    for (TSlot& slot : slots_) {
      if (slot.Count == 0) continue;
      const std::uint64_t h = Mixed(slot.Key);
      filter_[(h & filter_mask_) / 64] |= std::uint64_t{1} << (h % 64);
      slot.Begin = from;
      from += slot.Count;
    }
    // Filled in the file's order.
    std::vector<std::uint32_t> filled(slots_.size(), 0);
    arcs_.resize(arcs.size());
    for (std::size_t a = 0; a < arcs.size(); ++a) {
      const std::size_t at = own_[a].Begin;
      own_[a] = TOwn{slots_[at].Begin, filled[at]};
      arcs_[slots_[at].Begin + filled[at]++] = arcs[a];
    }
  }

  // Each arc listed before the `arc`th arc `p` (piece `piece`) under the
  // keys of its circle's cell and the 26 cells around it, once for each
  // key it is listed under.
  template <typename Visit>
  void ForEachEarlier(std::size_t arc, const TSpan& p, std::uint32_t piece,
                      Visit visit) const {
    std::int64_t c[3];
    CircleCell(p, c);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dr = -1; dr <= 1; ++dr) {
          if (dx == 0 && dy == 0 && dr == 0) {
            const TOwn& own = own_[arc];
            for (std::uint32_t a = 0; a < own.Before; ++a)
              visit(arcs_[own.Begin + a]);
            continue;
          }
          const std::uint64_t key = CircleKey(c[0] + dx, c[1] + dy, c[2] + dr);
          const std::uint64_t h = Mixed(key);
          if (!(filter_[(h & filter_mask_) / 64] >> (h % 64) & 1)) continue;
          const TSlot& slot = slots_[Find(key)];
          for (std::uint32_t a = slot.Begin; a < slot.Begin + slot.Count; ++a) {
            if (arcs_[a] >= piece) break;
            visit(arcs_[a]);
          }
        }
      }
    }
  }

 private:
  struct TSlot {
    std::uint64_t Key = 0;
    std::uint32_t Begin = 0;
    std::uint32_t Count = 0;  // none: a free slot
  };
  struct TOwn {
    std::uint32_t Begin = 0;   // the arc's cell in `arcs_`
    std::uint32_t Before = 0;  // the arcs listed there before it
  };

  static std::uint64_t KeyOf(const TSpan& s) {
    std::int64_t cell[3];
    CircleCell(s, cell);
    return CircleKey(cell[0], cell[1], cell[2]);
  }

  static std::uint64_t Mixed(std::uint64_t key) {
    key ^= key >> 31;
    key *= 0xBF58476D1CE4E5B9ull;
    return key ^ (key >> 29);
  }

  // The slot holding `key`, or the free slot where it would go.
  std::size_t Find(std::uint64_t key) const {
    std::size_t at = Mixed(key) & mask_;
    while (slots_[at].Count != 0 && slots_[at].Key != key)
      at = (at + 1) & mask_;
    return at;
  }

  std::size_t mask_ = 0;
  std::vector<TSlot> slots_;
  std::uint64_t filter_mask_ = 0;
  std::vector<std::uint64_t> filter_;
  std::vector<std::uint32_t> arcs_;
  std::vector<TOwn> own_;
};

// The numbers that name a piece whatever its direction: its ends run
// counter-clockwise (arcs) or from the lower end (lines), and an arc's
// centre.
void RepeatKeyOf(const TSpan& s, double v[6]) {
  const bool flip =
      s.Piece.Arc ? s.Piece.Clockwise
                  : std::pair{s.Piece.X, s.Piece.Y} < std::pair{s.X0, s.Y0};
  v[0] = flip ? s.Piece.X : s.X0;
  v[1] = flip ? s.Piece.Y : s.Y0;
  v[2] = flip ? s.X0 : s.Piece.X;
  v[3] = flip ? s.Y0 : s.Piece.Y;
  v[4] = s.Piece.Arc ? s.Piece.CenterX : 0;
  v[5] = s.Piece.Arc ? s.Piece.CenterY : 0;
}

// A hash of the key that equal keys share: -0 is hashed as 0.
std::uint64_t RepeatHashOf(const double v[6], bool arc) {
  std::uint64_t h = arc ? 0x9E3779B97F4A7C15ull : 0;
  for (int k = 0; k < 6; ++k) {
    const double d = v[k] == 0 ? 0.0 : v[k];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    h ^= bits;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  return h;
}

// True for each piece that repeats an earlier one exactly, in either
// direction: the same two ends, and for arcs the same centre going round
// the same way between them. The pieces are sorted by a hash of their
// numbers, 16 bytes a piece, and only pieces of one hash are compared.
std::vector<bool> ExactRepeats(const SpanBlocks& spans) {
  struct THashed {
    std::uint64_t Hash;
    std::uint32_t Index;
  };
  std::vector<THashed> hashed;
  hashed.reserve(spans.size());
  double v[6];
  for (std::uint32_t i = 0; i < spans.size(); ++i) {
    const TSpan& s = spans[i];
    if (IsFullCircle(s)) continue;  // its start is where it was drawn from
    RepeatKeyOf(s, v);
    hashed.push_back(THashed{RepeatHashOf(v, s.Piece.Arc), i});
  }
  std::sort(hashed.begin(), hashed.end(),
            [](const THashed& a, const THashed& b) {
              return a.Hash != b.Hash ? a.Hash < b.Hash : a.Index < b.Index;
            });
  std::vector<bool> repeated(spans.size(), false);
  std::vector<std::uint32_t> distinct;  // the earliest of each key met
  double w[6];
  for (std::size_t k = 0; k < hashed.size();) {
    std::size_t end = k + 1;
    while (end < hashed.size() && hashed[end].Hash == hashed[k].Hash) ++end;
    if (end - k == 1) {  // no other piece has its hash
      k = end;
      continue;
    }
    distinct.clear();
    for (; k < end; ++k) {
      const TSpan& s = spans[hashed[k].Index];
      RepeatKeyOf(s, v);
      const bool drawn_before =
          std::any_of(distinct.begin(), distinct.end(), [&](std::uint32_t d) {
            if (spans[d].Piece.Arc != s.Piece.Arc) return false;
            RepeatKeyOf(spans[d], w);
            return std::equal(v, v + 6, w);
          });
      if (drawn_before) {
        repeated[hashed[k].Index] = true;
      } else {
        distinct.push_back(hashed[k].Index);
      }
    }
  }
  return repeated;
}

// The looks a piece's search took: at boxes of the tree, and at arcs of
// its circle.
struct TNearLooks {
  std::size_t TreeSteps = 0;
  std::size_t CircleLooks = 0;
};

// The earlier pieces near each piece of a run of the pieces drawn, from its
// first: Pieces[Ends[k - 1]] up to Pieces[Ends[k]] for the `k`th piece
// (from 0 for the first), and the looks its search took. A run may stop
// short of its end where its lists grow long; the pieces after are
// searched when they are reached.
struct TNearBatch {
  std::size_t First = 0;
  std::vector<std::uint32_t> Ends;
  std::vector<std::uint32_t> Pieces;
  std::vector<TNearLooks> Looks;
};

// Finds, for each piece that does not repeat an earlier one exactly, the
// earlier pieces that may run along it: those whose stretches' boxes meet
// its own, and for an arc the arcs of its circle. The pieces fall into runs
// of kRun, and a run can be searched on its own: what is near a piece
// depends on the pieces drawn alone, and the looks each search takes are
// counted against the budget afterwards, in the file's order.
class NearFinder {
 public:
  static constexpr std::size_t kRun = 1024;

  NearFinder(const SpanBlocks& spans, const std::vector<bool>& repeated,
             const PieceBoxes& drawn, const CircleIndex& by_circle,
             double stretch)
      : spans_(spans),
        repeated_(repeated),
        drawn_(drawn),
        by_circle_(by_circle),
        stretch_(stretch) {
    // The arcs listed by their circle before each run.
    std::size_t arcs = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (i % kRun == 0) arcs_before_.push_back(arcs);
      if (!repeated[i] && spans[i].Piece.Arc) ++arcs;
    }
  }

  std::size_t Runs() const { return arcs_before_.size(); }

  // Appends to `out` the pieces near the piece `piece`, the `arc_no`th arc
  // listed by its circle if an arc. Its stretches' boxes are looked for
  // only with `walk`.
  TNearLooks Find(std::uint32_t piece, std::size_t arc_no, bool walk,
                  std::vector<std::uint32_t>& scratch,
                  std::vector<std::uint32_t>& out) const {
    const TSpan p = spans_[piece];
    TNearLooks looks;
    scratch.clear();
    if (walk) {
      ForEachStretch(p, stretch_, [&](const TBox& box) {
        drawn_.ForEachMeeting(box, looks.TreeSteps, [&](std::uint32_t i) {
          if (i < piece) scratch.push_back(i);
        });
      });
    }
    if (p.Piece.Arc) {
      by_circle_.ForEachEarlier(arc_no, p, piece, [&](std::uint32_t i) {
        ++looks.CircleLooks;
        scratch.push_back(i);
      });
    }
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    out.insert(out.end(), scratch.begin(), scratch.end());
    return looks;
  }

  // Searches the `run`th run. `looks_before` is a count of looks that the
  // pieces before the run take at least: past the budget together with
  // the run's own, no search can count any more, and the boxes are no
  // longer looked for.
  void Fill(std::size_t run, std::size_t budget,
            const std::atomic<std::size_t>& looks_before,
            TNearBatch& batch) const {
    batch.First = run * kRun;
    batch.Ends.clear();
    batch.Pieces.clear();
    batch.Looks.clear();
    // Never many megabytes where thousands of pieces meet at one place.
    constexpr std::size_t kMostNear = std::size_t{1} << 18;
    const std::size_t end = std::min(spans_.size(), batch.First + kRun);
    std::size_t arc_no = arcs_before_[run];
    std::size_t own = 0;
    std::vector<std::uint32_t> scratch;
    for (std::size_t i = batch.First;
         i < end && batch.Pieces.size() < kMostNear; ++i) {
      TNearLooks looks;
      if (!repeated_[i]) {
        const TSpan p = spans_[i];
        const bool walk =
            !IsFullCircle(p) &&
            looks_before.load(std::memory_order_relaxed) + own <= budget;
        looks = Find(static_cast<std::uint32_t>(i), arc_no, walk, scratch,
                     batch.Pieces);
        own += looks.TreeSteps + looks.CircleLooks;
        if (p.Piece.Arc) ++arc_no;
      }
      batch.Ends.push_back(static_cast<std::uint32_t>(batch.Pieces.size()));
      batch.Looks.push_back(looks);
    }
  }

 private:
  const SpanBlocks& spans_;
  const std::vector<bool>& repeated_;
  const PieceBoxes& drawn_;
  const CircleIndex& by_circle_;
  const double stretch_;
  std::vector<std::size_t> arcs_before_;  // of each run
};

// The piece between two of its points; an arc keeps its centre and its
// direction.
TSpan Part(const TSpan& s, double x0, double y0, double x1, double y1) {
  TSpan part = s;
  part.X0 = x0;
  part.Y0 = y0;
  part.Piece.X = x1;
  part.Piece.Y = y1;
  return part;
}

}  // namespace

double RemoveOverlaps(std::vector<TPath>& paths, const TPump& pump,
                      TOverlapLooks* report) {
  // The pieces with their starts stand for the paths from here on: where
  // each path's pieces end, and its layer, are all that is kept of it.
  SpanBlocks spans;
  std::vector<std::uint32_t> path_end;
  // The layer of each path as a number into the layers met: a drawing has
  // far fewer layers than paths, and paths of one layer come in runs.
  std::vector<std::uint32_t> layer_of;
  std::vector<std::string> layers;
  std::unordered_map<std::string, std::uint32_t> layer_number;
  {
    std::size_t count = 0;
    for (const TPath& path : paths) count += path.Pieces.size();
    spans.Reserve(count, paths.size());
    path_end.reserve(paths.size());
    layer_of.reserve(paths.size());
  }
  double total = 0;
  for (TPath& path : paths) {
    ForEachSpan(path, [&](const TSpan& s) { total += LengthOf(s); });
    spans.AddPath(path);
    path_end.push_back(static_cast<std::uint32_t>(spans.size()));
    if (layer_of.empty() || layers[layer_of.back()] != path.Layer) {
      const auto met = layer_number.emplace(
          path.Layer, static_cast<std::uint32_t>(layers.size()));
      if (met.second) layers.push_back(std::move(path.Layer));
      layer_of.push_back(met.first->second);
    } else {
      layer_of.push_back(layer_of.back());
    }
    // Let go at once, so that the pieces are never held twice.
    std::vector<TPathPiece>().swap(path.Pieces);
  }
  paths = std::vector<TPath>{};
  // Stretches of a length that makes about one box a piece on average: a
  // box finds more neighbours than two halves would, but the tree is half
  // the size, and is built and searched faster.
  const double stretch =
      std::max(spans.empty() ? 1 : total / static_cast<double>(spans.size()),
               kOverlapTolerance);
  // The pieces kept, in the file's order; a run of them that join end to
  // start shares a number, and becomes one path. A piece kept whole is
  // named by its place among the pieces, a part of one by its place among
  // the parts, with the top bit set.
  constexpr std::uint32_t kPart = std::uint32_t{1} << 31;
  struct TKept {
    std::uint32_t Span = 0;
    std::uint32_t Run = 0;
    std::uint32_t Path = 0;
  };
  std::vector<TKept> kept;
  kept.reserve(spans.size());
  std::vector<TSpan> parts;
  const auto span_of = [&](const TKept& k) -> TSpan {
    return k.Span & kPart ? parts[k.Span & ~kPart] : spans[k.Span];
  };
  // Points where a kept piece is to be split so that what joined a piece
  // at a point of it that is now cut by the kept piece still joins there.
  struct TSplit {
    std::uint32_t Kept;
    double At;  // along the kept piece
    double X, Y;
  };
  std::vector<TSplit> splits;
  double removed = 0;
  std::uint32_t run_number = 0;
  {  // the indexes of the pieces drawn, let go before the paths are made
    // A piece drawn again exactly (a block placed many times on one spot)
    // is found by its numbers alone and never looked at again.
    const std::vector<bool> repeated = ExactRepeats(spans);
    std::size_t box_count = 0;
    for (std::uint32_t i = 0; i < spans.size(); ++i) {
      if (!repeated[i] && !IsFullCircle(spans[i]))
        box_count += StretchCount(spans[i], stretch);
    }
    // About the middle of the pieces' starts, where single precision is
    // finest.
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const TSpan& s = spans[i];
      min_x = i == 0 ? s.X0 : std::min(min_x, s.X0);
      min_y = i == 0 ? s.Y0 : std::min(min_y, s.Y0);
      max_x = i == 0 ? s.X0 : std::max(max_x, s.X0);
      max_y = i == 0 ? s.Y0 : std::max(max_y, s.Y0);
    }
    PieceBoxes drawn(min_x / 2 + max_x / 2, min_y / 2 + max_y / 2, box_count);
    // Arcs are also found by their circle, and full circles only so: boxes
    // of circles one around another would all meet.
    std::vector<std::uint32_t> arcs;
    for (std::uint32_t i = 0; i < spans.size(); ++i) {
      if (repeated[i]) continue;
      if (spans[i].Piece.Arc) {
        arcs.push_back(i);
        if (IsFullCircle(spans[i])) continue;
      }
      ForEachStretch(spans[i], stretch,
                     [&](const TBox& box) { drawn.Add(box, i); });
    }
    drawn.Build();
    const CircleIndex by_circle(spans, arcs);
    arcs = std::vector<std::uint32_t>{};
    // The parts kept of each piece drawn: kept[kept_from[i]] up to
    // kept[kept_from[i + 1]].
    std::vector<std::uint32_t> kept_from(spans.size() + 1, 0);
    const std::size_t budget = report && report->Budget > 0
                                   ? report->Budget
                                   : 256 * spans.size() + 20'000'000;
    // The pieces near each piece are looked for here in every third run
    // and on the second core, ahead, in the two runs between, which leaves
    // both cores about as busy, as what each piece covers is worked out
    // here. The looks are counted here, in the file's order, and the count
    // so far is passed on, so that the second core stops looking where it
    // can count no more.
    const NearFinder finder(spans, repeated, drawn, by_circle, stretch);
    const auto beside = [](std::size_t run) { return run % 3 != 0; };
    std::atomic<std::size_t> published_looks{0};
    std::size_t next_run_beside = 1;
    BatchPipe<TNearBatch> runs_beside(
        [&](TNearBatch& batch) {
          if (next_run_beside >= finder.Runs()) return false;
          finder.Fill(next_run_beside, budget, published_looks, batch);
          ++next_run_beside;
          if (!beside(next_run_beside)) ++next_run_beside;
          return true;
        },
        2);
    TNearBatch batch;
    bool batch_taken = false;
    std::vector<std::uint32_t> scratch;
    std::vector<std::uint32_t> found_here;
    std::size_t looks = 0;
    std::int64_t unchecked = 0;
    std::size_t arc_no = 0;  // among the arcs listed by their circle
    PumpEvery pumping(pump, 4096);
    const auto split_at = [&](std::uint32_t k, double x, double y) {
      const TSpan& q = span_of(kept[k]);
      if (std::hypot(x - q.X0, y - q.Y0) <= kOverlapTolerance ||
          std::hypot(x - q.Piece.X, y - q.Piece.Y) <= kOverlapTolerance) {
        return;  // joins the end of the kept piece as it stands
      }
      splits.push_back(TSplit{k, ParamOf(q, x, y), x, y});
    };
    const auto next_run = [&](const TSpan& s, std::uint32_t path) {
      if (kept.empty() || kept.back().Path != path) return ++run_number;
      const TSpan& last = span_of(kept.back());
      if (!SameXY(last.Piece.X, last.Piece.Y, s.X0, s.Y0)) ++run_number;
      return run_number;
    };
    // Keeps a piece whole.
    const auto keep_whole = [&](std::uint32_t piece, std::uint32_t path) {
      kept.push_back(TKept{piece, next_run(spans[piece], path), path});
    };
    // Keeps a part of a piece, `along` mm of it as drawn.
    const auto keep = [&](TSpan part, double along, std::uint32_t path) {
      const std::uint32_t run = next_run(part, path);
      // An end moved onto the piece that covers the rest may turn a short
      // arc the other way round: such a part is cut straight.
      if (part.Piece.Arc && LengthOf(part) > 2 * along + kOverlapTolerance)
        part.Piece.Arc = false;
      kept.push_back(
          TKept{static_cast<std::uint32_t>(parts.size()) | kPart, run, path});
      parts.push_back(part);
    };
    std::vector<TCovered> covered;
    std::uint32_t piece_no = 0;
    // The earlier pieces near the piece, found here or taken from the
    // second core's run; past the budget of looks, none, and the piece is
    // kept as drawn, unchecked.
    using TNearRange = std::pair<const std::uint32_t*, const std::uint32_t*>;
    const auto near_of = [&](std::uint32_t piece,
                             const TSpan& p) -> TNearRange {
      const std::size_t run = piece / NearFinder::kRun;
      const bool walk = !IsFullCircle(p) && looks <= budget;
      TNearLooks found;
      TNearRange range;
      if (beside(run)) {
        while (!batch_taken || batch.First / NearFinder::kRun < run) {
          if (!runs_beside.Next(batch)) break;
          batch_taken = true;
        }
      }
      const std::size_t at = piece - batch.First;
      if (beside(run) && batch_taken && batch.First / NearFinder::kRun == run &&
          at < batch.Ends.size()) {
        found = batch.Looks[at];
        range =
            TNearRange{batch.Pieces.data() + (at == 0 ? 0 : batch.Ends[at - 1]),
                       batch.Pieces.data() + batch.Ends[at]};
      } else {
        found_here.clear();
        found = finder.Find(piece, arc_no, walk, scratch, found_here);
        range = TNearRange{found_here.data(),
                           found_here.data() + found_here.size()};
      }
      if (p.Piece.Arc) ++arc_no;
      if (walk) looks += found.TreeSteps;
      looks += found.CircleLooks;
      published_looks.store(looks, std::memory_order_relaxed);
      if (looks > budget) {
        ++unchecked;
        return TNearRange{};
      }
      return range;
    };
    for (std::uint32_t path_no = 0; path_no < path_end.size(); ++path_no) {
      while (piece_no < path_end[path_no]) {
        pumping.Step();
        const TSpan& p = spans[piece_no];
        const TPathPiece& piece = p.Piece;
        if (repeated[piece_no]) {
          removed += LengthOf(p);
          kept_from[++piece_no] = static_cast<std::uint32_t>(kept.size());
          continue;
        }
        const TMeasured pm(p);
        covered.clear();
        const auto [near_begin, near_end] = near_of(piece_no, p);
        for (const std::uint32_t* near = near_begin; near != near_end; ++near) {
          const std::uint32_t i = *near;
          for (std::uint32_t k = kept_from[i]; k < kept_from[i + 1]; ++k) {
            TCovered found[2];
            const int n = CoveredBy(pm, span_of(kept[k]), found);
            for (int f = 0; f < n; ++f) {
              found[f].FromBy = found[f].ToBy = k;
              covered.push_back(found[f]);
            }
          }
        }
        const double length = pm.Length;
        if (covered.empty()) {
          keep_whole(piece_no, path_no);
          kept_from[++piece_no] = static_cast<std::uint32_t>(kept.size());
          continue;
        }
        std::sort(covered.begin(), covered.end(),
                  [](const TCovered& a, const TCovered& b) {
                    return a.From < b.From;
                  });
        // Stretches that meet or overlap are one; a gap narrower than the
        // tolerance is no gap.
        const double joined = length > 0 ? 2 * kOverlapTolerance / length : 1;
        double at = 0;  // where the part kept next starts
        double at_x = p.X0;
        double at_y = p.Y0;
        for (std::size_t i = 0; i < covered.size();) {
          TCovered run = covered[i++];
          while (i < covered.size() && covered[i].From <= run.To + joined) {
            if (covered[i].To > run.To) {
              run.To = covered[i].To;
              run.SnapTo = covered[i].SnapTo;
              run.ToX = covered[i].ToX;
              run.ToY = covered[i].ToY;
              run.ToBy = covered[i].ToBy;
            }
            ++i;
          }
          if (run.To <= at) continue;
          if (run.From > at) {
            double x = run.FromX;
            double y = run.FromY;
            if (!run.SnapFrom) PointAt(pm, run.From, x, y);
            if (!SameXY(at_x, at_y, x, y))
              keep(Part(p, at_x, at_y, x, y), length * (run.From - at),
                   path_no);
          } else if (at == 0) {
            // The piece's own start now lies on the piece that covers it.
            split_at(run.FromBy, p.X0, p.Y0);
          }
          removed += length * (std::min(run.To, 1.0) - std::max(run.From, at));
          at = run.To;
          if (run.SnapTo) {
            at_x = run.ToX;
            at_y = run.ToY;
          } else {
            PointAt(pm, run.To, at_x, at_y);
            if (at >= 1) split_at(run.ToBy, piece.X, piece.Y);
          }
        }
        if (at < 1 && !SameXY(at_x, at_y, piece.X, piece.Y))
          keep(Part(p, at_x, at_y, piece.X, piece.Y), length * (1 - at),
               path_no);
        kept_from[++piece_no] = static_cast<std::uint32_t>(kept.size());
      }
    }
    if (report) report->Unchecked = unchecked;
  }

  // The kept pieces as paths, each split where asked.
  std::sort(splits.begin(), splits.end(), [](const TSplit& a, const TSplit& b) {
    return a.Kept != b.Kept ? a.Kept < b.Kept : a.At < b.At;
  });
  std::vector<TPath> out;
  out.reserve(run_number);  // each run is a path
  std::size_t next_split = 0;
  for (std::uint32_t k = 0; k < kept.size(); ++k) {
    const TKept& piece = kept[k];
    // Pieces are kept in the file's order: those before are made already.
    if (!(piece.Span & kPart)) spans.ReleaseBefore(piece.Span);
    const TSpan& span = span_of(piece);
    if (k == 0 || kept[k - 1].Run != piece.Run) {
      out.emplace_back();
      out.back().Layer = layers[layer_of[piece.Path]];
      out.back().StartX = span.X0;
      out.back().StartY = span.Y0;
      // At most a piece for each kept piece of the run and each split.
      std::size_t most = 0;
      for (std::uint32_t r = k, at = static_cast<std::uint32_t>(next_split);
           r < kept.size() && kept[r].Run == piece.Run; ++r) {
        ++most;
        for (; at < splits.size() && splits[at].Kept == r; ++at) ++most;
      }
      out.back().Pieces.reserve(most);
    }
    TPath& path = out.back();
    double x = span.X0;
    double y = span.Y0;
    bool split_here = false;
    // A split point a hair past where the arc stands would send the part
    // the long way round its circle: such a part is cut straight.
    const auto add_part = [&](TPathPiece part) {
      if (part.Arc && SweepOf(TSpan{x, y, part}) > SweepOf(span))
        part.Arc = false;
      path.Pieces.push_back(part);
    };
    for (; next_split < splits.size() && splits[next_split].Kept == k;
         ++next_split) {
      const TSplit& split = splits[next_split];
      if (SameXY(x, y, split.X, split.Y)) continue;
      TPathPiece part = span.Piece;
      part.X = split.X;
      part.Y = split.Y;
      add_part(part);
      split_here = true;
      x = split.X;
      y = split.Y;
    }
    if (!split_here) {
      if (!SameXY(x, y, span.Piece.X, span.Piece.Y) || IsFullCircle(span))
        path.Pieces.push_back(span.Piece);
    } else if (!SameXY(x, y, span.Piece.X, span.Piece.Y)) {
      add_part(span.Piece);
    }
  }
  paths = std::move(out);
  return removed;
}

}  // namespace kerflow
