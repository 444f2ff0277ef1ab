/*
 * Geometry of single pieces of a path (points, directions and fractions along lines and arcs, and
 * where two pieces cross), and SpanGrid, a uniform grid that finds the pieces near a point or a
 * piece. Crossing tests go through TTurnedSpan, which carries an arc's start angle and sweep,
 * worked out once, so that repeated tests on the same piece skip that work; it points at its span,
 * which must outlive it. A SpanGrid is built once from spans, owners and optional bounds and turns
 * into a shared TCells that queries only read. Each query marks the pieces it returns with a
 * stamp, so a piece listed in several cells comes back once. Sharing gives another grid over the
 * same cells with marks of its own.
 */
#include "convert/kerf/span_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kerflow {
namespace {

double AngleOf(double x, double y, double cx, double cy) {
  return std::atan2(y - cy, x - cx);
}

// The fraction along an arc at which the direction from its centre is
// `angle`; below 0 or above 1 when off the arc. An angle a hair before the
// start counts as the start.
double ArcFraction(const TTurnedSpan& t, double angle) {
  const TSpan& s = *t.S;
  const double from = t.From;
  const double sweep = t.Sweep;
  // The angle travelled from the start in the arc's own direction, as Turn gives it. A point a
  // rounding hair before the start comes out near a whole turn and would read as far past the end,
  // so it is taken as the start.
  double turned = Turn(s.Piece.Clockwise ? from - angle : angle - from);
  if (turned > sweep && kTwoPi - turned < 1e-12 * kTwoPi) turned = 0;
  // Example: for an anticlockwise arc from angle 0 with sweep pi/2, a point at pi/4 gives 0.5 and
  // one at pi gives 2, which is off the arc.
  return turned / sweep;
}

// The projection of (x, y) on the line through the piece, as a fraction of its length: 0 at the
// start, 1 at the end, and outside [0, 1] beyond them. A piece of no length gives 0.
double LineFraction(const TSpan& s, double x, double y) {
  const double dx = s.Piece.X - s.X0;
  const double dy = s.Piece.Y - s.Y0;
  const double len2 = dx * dx + dy * dy;
  return len2 > 0 ? ((x - s.X0) * dx + (y - s.Y0) * dy) / len2 : 0;
}

double FractionOf(const TTurnedSpan& t, double x, double y) {
  const TSpan& s = *t.S;
  if (!s.Piece.Arc) return LineFraction(s, x, y);
  return ArcFraction(t, AngleOf(x, y, s.Piece.CenterX, s.Piece.CenterY));
}

double FractionOf(const TSpan& s, double x, double y) {
  return FractionOf(Turned(s), x, y);
}

// Crossings closer to an end than this (as a fraction) are taken at it.
constexpr double kEndSlack = 1e-9;

// The slack keeps a crossing that lands exactly on a shared end from being lost to rounding.
bool Within(double t) { return t >= -kEndSlack && t <= 1 + kEndSlack; }

// Records a crossing only when the point lies on both pieces, with both fractions clamped into [0,
// 1]; A is the fraction on `a` and B the fraction on `b`.
void Keep(const TTurnedSpan& a, const TTurnedSpan& b, double x, double y,
          std::vector<TCrossing>& out) {
  const double ta = FractionOf(a, x, y);
  if (!Within(ta)) return;  // off `a`: where it lies on `b` tells nothing
  const double tb = FractionOf(b, x, y);
  if (Within(tb))
    out.push_back({std::clamp(ta, 0.0, 1.0), std::clamp(tb, 0.0, 1.0)});
}

// Where the line through the piece `line` meets the circle (cx, cy, r).
void LineCircle(const TTurnedSpan& turned_line, const TTurnedSpan& other,
                double cx, double cy, double r, bool line_first,
                std::vector<TCrossing>& out) {
  const TSpan& line = *turned_line.S;
  const double dx = line.Piece.X - line.X0;
  const double dy = line.Piece.Y - line.Y0;
  const double len = Norm(dx, dy);
  // A piece of no length has no direction, so it has no crossings.
  if (len == 0) return;
  const double ux = dx / len, uy = dy / len;
  // The foot of the perpendicular from the centre, and the half chord.
  const double along = (cx - line.X0) * ux + (cy - line.Y0) * uy;
  const double fx = line.X0 + along * ux, fy = line.Y0 + along * uy;
  const double d = Norm(cx - fx, cy - fy);
  // A line that misses the circle by no more than this slack is taken as touching it, and gives
  // one point, with h = 0.
  const double slack = 1e-9 * std::max(1.0, r);
  if (d > r + slack) return;
  const double h = d >= r ? 0 : std::sqrt(r * r - d * d);
  // Example: for a line from (0, 0) to (10, 0) and a circle about (5, 3) of radius 5, the foot is
  // (5, 0), d = 3 and h = 4. That gives (1, 0) and (9, 0), at 0.1 and 0.9 on the line, each kept
  // only if it also lies on the arc.
  for (const double sign : {-1.0, 1.0}) {
    const double x = fx + sign * h * ux, y = fy + sign * h * uy;
    // `line_first` keeps A and B of each crossing in the caller's order of the two pieces,
    // whichever of them is the line.
    if (line_first)
      Keep(turned_line, other, x, y, out);
    else
      Keep(other, turned_line, x, y, out);
    if (h == 0) break;
  }
}

}  // namespace

TSpan StraightSpan(double x0, double y0, double x1, double y1) {
  TSpan s;
  s.X0 = x0;
  s.Y0 = y0;
  s.Piece.X = x1;
  s.Piece.Y = y1;
  return s;
}

void PointAlong(const TSpan& s, double t, double& x, double& y) {
  if (!s.Piece.Arc) {
    x = s.X0 + t * (s.Piece.X - s.X0);
    y = s.Y0 + t * (s.Piece.Y - s.Y0);
    return;
  }
  // An arc is walked from its start angle by t times its sweep, clockwise or anticlockwise as the
  // arc runs, at RadiusOf's radius. So even at t = 1 the point is worked out on that circle, not
  // read from the stored end.
  const double cx = s.Piece.CenterX, cy = s.Piece.CenterY;
  const double from = StartAngle(s);
  const double a = from + (s.Piece.Clockwise ? -1 : 1) * t * SweepFrom(s, from);
  const double r = RadiusOf(s);
  x = cx + r * std::cos(a);
  y = cy + r * std::sin(a);
}

// Works out the start angle, sweep and radius once, so that At can give many points of one piece
// without repeating that work; At gives the same points as PointAlong.
PointsAlong::PointsAlong(const TSpan& s) : s_(s) {
  if (!s.Piece.Arc) {
    length_ = LengthOf(s);
    return;
  }
  from_ = StartAngle(s);
  sweep_ = SweepFrom(s, from_);
  r_ = RadiusOf(s);
  length_ = sweep_ * r_;  // as LengthOf has it
}

void PointsAlong::At(double t, double& x, double& y) const {
  const TSpan& s = s_;
  if (!s.Piece.Arc) {
    x = s.X0 + t * (s.Piece.X - s.X0);
    y = s.Y0 + t * (s.Piece.Y - s.Y0);
    return;
  }
  const double cx = s.Piece.CenterX, cy = s.Piece.CenterY;
  const double a = from_ + (s.Piece.Clockwise ? -1 : 1) * t * sweep_;
  x = cx + r_ * std::cos(a);
  y = cy + r_ * std::sin(a);
}

// A unit tangent in the direction of travel. For an arc it is the radius turned a quarter turn:
// (ry, -rx) when clockwise, (-ry, rx) otherwise. So an anticlockwise arc at the point right of its
// centre heads straight up. A piece of no length leaves (0, 0).
void DirectionAlong(const TSpan& s, double t, double& dx, double& dy) {
  if (!s.Piece.Arc) {
    dx = s.Piece.X - s.X0;
    dy = s.Piece.Y - s.Y0;
  } else {
    double x = 0, y = 0;
    PointAlong(s, t, x, y);
    const double rx = x - s.Piece.CenterX, ry = y - s.Piece.CenterY;
    dx = s.Piece.Clockwise ? ry : -ry;
    dy = s.Piece.Clockwise ? -rx : rx;
  }
  const double len = Norm(dx, dy);
  if (len > 0) dx /= len, dy /= len;
}

// As DirectionAlong, but the point found for the tangent is handed back as well, which saves a
// second PointAlong.
void PointAndDirectionAlong(const TSpan& s, double t, double& x, double& y,
                            double& dx, double& dy) {
  PointAlong(s, t, x, y);
  if (!s.Piece.Arc) {
    dx = s.Piece.X - s.X0;
    dy = s.Piece.Y - s.Y0;
  } else {
    const double rx = x - s.Piece.CenterX, ry = y - s.Piece.CenterY;
    dx = s.Piece.Clockwise ? ry : -ry;
    dy = s.Piece.Clockwise ? -rx : rx;
  }
  const double len = Norm(dx, dy);
  if (len > 0) dx /= len, dy /= len;
}

// Clamps to the nearer end when (x, y) falls beyond the piece. A line's fraction keeps growing
// past its ends, so its sign tells which end is nearer. An arc's fraction off the arc does not, so
// the distances to its two ends are measured instead.
double NearestFraction(const TSpan& s, double x, double y) {
  const double t = FractionOf(s, x, y);
  if (t >= 0 && t <= 1) return t;
  if (!s.Piece.Arc) return t < 0 ? 0 : 1;
  // Off the arc: the nearer of its ends.
  return Norm(x - s.X0, y - s.Y0) <= Norm(x - s.Piece.X, y - s.Piece.Y) ? 0 : 1;
}

// Ends at 0 and 1 keep their stored points and are not worked out again, so a piece split at its
// crossings keeps its exact outer ends. Each part keeps the whole piece's centre and direction.
TSpan PartOf(const TSpan& s, double t0, double t1) {
  TSpan part = s;
  if (t0 > 0) PointAlong(s, t0, part.X0, part.Y0);
  if (t1 < 1) PointAlong(s, t1, part.Piece.X, part.Piece.Y);
  return part;
}

// Keeps a pointer to `s`, so `s` must outlive the result. From and Sweep are set only for arcs,
// since only arcs read them.
TTurnedSpan Turned(const TSpan& s) {
  TTurnedSpan t;
  t.S = &s;
  if (s.Piece.Arc) {
    t.From = StartAngle(s);
    t.Sweep = SweepFrom(s, t.From);
  }
  return t;
}

void CrossingsOf(const TSpan& a, const TSpan& b, std::vector<TCrossing>& out) {
  CrossingsOf(Turned(a), Turned(b), out);
}

void CrossingsOf(const TTurnedSpan& turned_a, const TTurnedSpan& turned_b,
                 std::vector<TCrossing>& out) {
  const TSpan& a = *turned_a.S;
  const TSpan& b = *turned_b.S;
  if (!a.Piece.Arc && !b.Piece.Arc) {
    const double rx = a.Piece.X - a.X0, ry = a.Piece.Y - a.Y0;
    const double sx = b.Piece.X - b.X0, sy = b.Piece.Y - b.Y0;
    // The fractions solve a.start + ta·r = b.start + tb·s with cross products. Example: for a from
    // (0, 0) to (2, 0) and b from (1, -1) to (1, 1), den = 4, q = (1, -1), ta = 0.5 and tb = 0.5.
    const double den = rx * sy - ry * sx;
    if (den == 0) return;  // parallel: running along each other is no turn
    const double qx = b.X0 - a.X0, qy = b.Y0 - a.Y0;
    const double ta = (qx * sy - qy * sx) / den;
    const double tb = (qx * ry - qy * rx) / den;
    if (Within(ta) && Within(tb))
      out.push_back({std::clamp(ta, 0.0, 1.0), std::clamp(tb, 0.0, 1.0)});
    return;
  }
  if (!a.Piece.Arc) {
    LineCircle(turned_a, turned_b, b.Piece.CenterX, b.Piece.CenterY,
               RadiusOf(b), true, out);
    return;
  }
  if (!b.Piece.Arc) {
    LineCircle(turned_b, turned_a, a.Piece.CenterX, a.Piece.CenterY,
               RadiusOf(a), false, out);
    return;
  }
  const double ax = a.Piece.CenterX, ay = a.Piece.CenterY, ra = RadiusOf(a);
  const double bx = b.Piece.CenterX, by = b.Piece.CenterY, rb = RadiusOf(b);
  const double d = Norm(bx - ax, by - ay);
  const double slack = 1e-9 * std::max(1.0, ra + rb);
  // `along` is the distance from a's centre to the chord through the circles' meeting points, and
  // `h` is half that chord. Centres at one point (d = 0) give nothing, so two arcs on the same
  // circle yield no crossing here. Circles apart, or one inside the other, beyond the slack give
  // nothing either.
  if (d == 0 || d > ra + rb + slack || d < std::fabs(ra - rb) - slack) return;
  const double along = (d * d + ra * ra - rb * rb) / (2 * d);
  const double h = std::sqrt(std::max(0.0, ra * ra - along * along));
  const double ux = (bx - ax) / d, uy = (by - ay) / d;
  const double fx = ax + along * ux, fy = ay + along * uy;
  // The meeting points lie on either side of the line of centres; at a touch (h = 0) only one is
  // kept.
  Keep(turned_a, turned_b, fx - h * uy, fy + h * ux, out);
  if (h > 0) Keep(turned_a, turned_b, fx + h * uy, fy - h * ux, out);
}

namespace {
// A piece whose bounds span more cells a side than this is listed along
// its length instead.
constexpr double kWholeBoxCells = 4;
}  // namespace

// A cell edge for `count` pieces over `box`, sized for about count + 1 cells and never below
// `least`. Example: a 100 by 100 box, 99 pieces and `least` 0.5 give n = 100, area_cell = 10 and
// line_cell = 1, so 10.
double CellFor(const TBox& box, std::size_t count, double least) {
  const double w = box.MaxX - box.MinX;
  const double h = box.MaxY - box.MinY;
  const double n = static_cast<double>(count) + 1;
  const double area_cell = std::sqrt(w * h / n);
  const double line_cell = std::max(w, h) / n;  // a box with no height
  return std::max({least, area_cell, line_cell});
}

// Passes empty bounds, which the main constructor then works out from the pieces.
SpanGrid::SpanGrid(std::vector<TSpan> spans, std::vector<std::uint32_t> owners,
                   double cell)
    : SpanGrid(std::move(spans), std::move(owners), {}, cell) {}

SpanGrid::SpanGrid(std::vector<TSpan> spans, std::vector<std::uint32_t> owners,
                   std::vector<TBox> boxes, double cell,
                   std::vector<TTurnedSpan> turns) {
  auto cells = std::make_shared<TCells>();
  TCells& g = *cells;
  g.Spans = std::move(spans);
  g.Owners = std::move(owners);
  g.Boxes = std::move(boxes);
  g.Turns = std::move(turns);
  g.Cell = cell;
  if (g.Boxes.empty()) {
    g.Boxes.reserve(g.Spans.size());
    for (const TSpan& s : g.Spans) {
      TBox box{s.X0, s.Y0, s.X0, s.Y0};
      ExtendBox(box, s);
      g.Boxes.push_back(box);
    }
  }
  if (!g.Spans.empty()) {
    TBox all{g.Spans[0].X0, g.Spans[0].Y0, g.Spans[0].X0, g.Spans[0].Y0};
    for (const TBox& box : g.Boxes) {
      all.MinX = std::min(all.MinX, box.MinX);
      all.MinY = std::min(all.MinY, box.MinY);
      all.MaxX = std::max(all.MaxX, box.MaxX);
      all.MaxY = std::max(all.MaxY, box.MaxY);
    }
    g.X0 = all.MinX;
    g.Y0 = all.MinY;
    // Keys hold up to 2^19 cells a side.
    const double extent = std::max(all.MaxX - all.MinX, all.MaxY - all.MinY);
    // The cell is widened if need be, so that the widest extent spans at most 500000 cells, within
    // the 0x7FFFF cap on an index; it is never below 1e-6.
    g.Cell = std::max({g.Cell, extent / 500000, 1e-6});
    // Kept from grid to grid of a thread: a contour's grids are small and
    // many.
    thread_local std::vector<std::pair<std::int64_t, std::uint32_t>> keyed;
    thread_local std::vector<std::int64_t> cells_along;
    keyed.clear();
    for (std::uint32_t i = 0; i < g.Boxes.size(); ++i) {
      CellsAlong(g, g.Spans[i], g.Boxes[i], 0, cells_along);
      for (const std::int64_t key : cells_along) keyed.emplace_back(key, i);
    }
    // Sorting by (key, piece) groups each cell's pieces together in increasing piece order. In the
    // layout built next, the pieces of Keys[k] are Members[KeyOffsets[k]] up to, but not
    // including, KeyOffsets[k + 1].
    std::sort(keyed.begin(), keyed.end());
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < keyed.size(); ++k)
      if (k == 0 || keyed[k].first != keyed[k - 1].first) ++distinct;
    g.Keys.reserve(distinct);
    g.KeyOffsets.reserve(distinct + 1);
    g.Members.reserve(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
      if (k == 0 || keyed[k].first != keyed[k - 1].first) {
        g.Keys.push_back(keyed[k].first);
        g.KeyOffsets.push_back(static_cast<std::uint32_t>(g.Members.size()));
      }
      g.Members.push_back(keyed[k].second);
    }
    g.KeyOffsets.push_back(static_cast<std::uint32_t>(g.Members.size()));
    // The keys are in the order of the cells' places: only the offsets are
    // spread out.
    const auto index = [&](double v, double o) {
      return std::clamp<std::int64_t>(
          static_cast<std::int64_t>(std::floor((v - o) / g.Cell)), 0, 0x7FFFF);
    };
    const std::int64_t nx = index(all.MaxX, g.X0) + 1;
    const std::int64_t ny = index(all.MaxY, g.Y0) + 1;
    // When the full nx by ny table holds no more than about four places per piece (plus 1024),
    // Dense replaces the sparse keys and is indexed directly by ix·ny + iy. Collect decodes ix
    // from the bits above bit 20 and iy from the low 20 bits, the same split used here.
    if (nx * ny <= 4 * static_cast<std::int64_t>(g.Spans.size()) + 1024) {
      g.Nx = nx;
      g.Ny = ny;
      g.Dense.assign(static_cast<std::size_t>(nx * ny) + 1, 0);
      std::size_t at = 0;
      for (std::size_t k = 0; k < g.Keys.size(); ++k) {
        const std::size_t place = static_cast<std::size_t>(
            (g.Keys[k] >> 20) * ny + (g.Keys[k] & 0xFFFFF));
        // Every place up to this key's place, empty ones included, gets this key's offset, so an
        // empty place has Dense[place] == Dense[place + 1]. Example: with ny = 2 and keys at
        // places 1 and 3 with offsets 0 and 2, Dense begins 0, 0, 2, 2.
        for (; at <= place; ++at) g.Dense[at] = g.KeyOffsets[k];
      }
      for (; at < g.Dense.size(); ++at)
        g.Dense[at] = static_cast<std::uint32_t>(g.Members.size());
      g.Keys = {};
      g.KeyOffsets = {};
    }
    // The whole drawing's grid leaves no such buffer behind.
    constexpr std::size_t kKeptBuffer = std::size_t{1} << 16;
    if (keyed.capacity() > kKeptBuffer) {
      keyed.clear();
      keyed.shrink_to_fit();
    }
  }
  // One mark per piece, all zero, so no piece counts as seen until a query stamps it.
  seen_.assign(g.Spans.size(), 0);
  cells_ = std::move(cells);
}

SpanGrid::SpanGrid(std::shared_ptr<const TCells> cells)
    : cells_(std::move(cells)) {
  seen_.assign(cells_->Spans.size(), 0);
}

// A grid over the same cells with its own marks and stamp, so queries through it do not disturb
// those of this grid.
SpanGrid SpanGrid::Sharing() const { return SpanGrid(cells_); }

void SpanGrid::CellsAlong(const TCells& g, const TSpan& s, const TBox& box,
                          double reach, std::vector<std::int64_t>& cells) {
  cells.clear();
  const double cell = g.Cell;
  const auto cells_of = [&](const TBox& b) {
    const auto index = [&](double v, double o) {
      return std::clamp<std::int64_t>(
          static_cast<std::int64_t>(std::floor((v - o) / cell)), 0, 0x7FFFF);
    };
    const std::int64_t ix0 = index(b.MinX - reach, g.X0);
    const std::int64_t ix1 = index(b.MaxX + reach, g.X0);
    const std::int64_t iy0 = index(b.MinY - reach, g.Y0);
    const std::int64_t iy1 = index(b.MaxY + reach, g.Y0);
    for (auto ix = ix0; ix <= ix1; ++ix)
      for (auto iy = iy0; iy <= iy1; ++iy) cells.push_back(Key(ix, iy));
  };
  const double across = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY);
  // A piece no wider than four cells takes every cell of its bounds, grown by `reach`.
  if (across <= kWholeBoxCells * cell) {
    cells_of(box);
    return;
  }
  // A long piece is taken by the cells along it, not every cell of its
  // bounds: a circle round a drawing of small parts would sit in each
  // cell, and thousands of such circles would fill memory. Each part of
  // it, no longer than a cell, is taken by its bounds, grown by more than
  // rounding and an arc's misfit ends may take.
  const double misfit = s.Piece.Arc
                            ? std::fabs(Norm(s.Piece.X - s.Piece.CenterX,
                                             s.Piece.Y - s.Piece.CenterY) -
                                        RadiusOf(s))
                            : 0.0;
  const double margin = misfit + cell * 1e-3;
  const PointsAlong along(s);
  // One more part than the length needs in cells, so each part is shorter than a cell: a piece 10
  // cells long is taken in 11 parts.
  const double parts = std::ceil(along.Length() / cell) + 1;
  // Each part as PartOf gives it, with the point and the angle where one
  // part ends and the next begins worked out once.
  TSpan part = s;
  double from = s.Piece.Arc ? StartAngle(s) : 0;
  for (double k = 0; k < parts; ++k) {
    const double t1 = (k + 1) / parts;
    part.Piece.X = s.Piece.X;
    part.Piece.Y = s.Piece.Y;
    if (t1 < 1) along.At(t1, part.Piece.X, part.Piece.Y);
    TBox pb{part.X0, part.Y0, part.X0, part.Y0};
    double to = 0;
    if (s.Piece.Arc) {
      to = EndAngle(part);
      ExtendBoxSwept(pb, part, from, SweepBetween(part, from, to));
    } else {
      ExtendBoxSwept(pb, part, 0, 0);
    }
    // Each part's bounds are clipped to the whole piece's, so the margin adds no cells beyond them
    // before `reach` is added.
    pb.MinX = std::max(pb.MinX - margin, box.MinX);
    pb.MinY = std::max(pb.MinY - margin, box.MinY);
    pb.MaxX = std::min(pb.MaxX + margin, box.MaxX);
    pb.MaxY = std::min(pb.MaxY + margin, box.MaxY);
    cells_of(pb);
    part.X0 = part.Piece.X;
    part.Y0 = part.Piece.Y;
    from = to;
  }
  // Neighbouring parts share cells, so sorting and dropping repeats lists each cell once.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

void SpanGrid::StartQuery() const {
  // A new stamp makes every earlier mark stale at once. When the counter wraps to 0 the marks are
  // cleared, so an old stamp cannot match again.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
}

void SpanGrid::Collect(std::int64_t key,
                       std::vector<std::uint32_t>& out) const {
  const TCells& g = *cells_;
  std::uint32_t first = 0, last = 0;
  if (!g.Dense.empty()) {
    const std::int64_t ix = key >> 20, iy = key & 0xFFFFF;
    if (ix >= g.Nx || iy >= g.Ny) return;
    const std::size_t place = static_cast<std::size_t>(ix * g.Ny + iy);
    first = g.Dense[place];
    last = g.Dense[place + 1];
    if (first == last) return;
  } else {
    const auto it = std::lower_bound(g.Keys.begin(), g.Keys.end(), key);
    if (it == g.Keys.end() || *it != key) return;
    const std::size_t k = static_cast<std::size_t>(it - g.Keys.begin());
    first = g.KeyOffsets[k];
    last = g.KeyOffsets[k + 1];
  }
  // looks_ counts every member examined, including repeats skipped as seen.
  looks_ += last - first;
  for (auto m = first; m < last; ++m) {
    const std::uint32_t i = g.Members[m];
    if (seen_[i] == stamp_) continue;
    seen_[i] = stamp_;
    out.push_back(i);
  }
}

void SpanGrid::NearPiece(const TSpan& s, double reach,
                         std::vector<std::uint32_t>& out) const {
  out.clear();
  if (cells_->Spans.empty()) return;
  StartQuery();
  TBox box{s.X0, s.Y0, s.X0, s.Y0};
  ExtendBox(box, s);
  thread_local std::vector<std::int64_t> cells;
  // Beyond the reach asked, more than a crossing's slack past an end.
  CellsAlong(*cells_, s, box, reach + cells_->Cell * 1e-2, cells);
  for (const std::int64_t key : cells) Collect(key, out);
}

// As NearPiece, for a piece already in the grid and using its stored bounds; the piece itself is
// among those returned.
void SpanGrid::NearMember(std::uint32_t i, double reach,
                          std::vector<std::uint32_t>& out) const {
  out.clear();
  StartQuery();
  thread_local std::vector<std::int64_t> cells;
  // As NearPiece: beyond the reach asked, more than a crossing's slack past
  // an end.
  CellsAlong(*cells_, cells_->Spans[i], cells_->Boxes[i],
             reach + cells_->Cell * 1e-2, cells);
  for (const std::int64_t key : cells) Collect(key, out);
}

void SpanGrid::Near(double x, double y, double reach,
                    std::vector<std::uint32_t>& out) const {
  out.clear();
  const TCells& g = *cells_;
  if (g.Spans.empty()) return;
  StartQuery();
  const double cell = g.Cell;
  // Covers the square of side twice `reach` about the point, clamped to the index range; in a
  // dense grid, Collect turns away cells past Nx or Ny.
  const auto lo = [&](double v, double o) {
    return static_cast<std::int64_t>(std::floor((v - reach - o) / cell));
  };
  const auto hi = [&](double v, double o) {
    return static_cast<std::int64_t>(std::floor((v + reach - o) / cell));
  };
  const std::int64_t ix0 = std::max<std::int64_t>(0, lo(x, g.X0));
  const std::int64_t iy0 = std::max<std::int64_t>(0, lo(y, g.Y0));
  const std::int64_t ix1 = std::min<std::int64_t>(hi(x, g.X0), 0x7FFFF);
  const std::int64_t iy1 = std::min<std::int64_t>(hi(y, g.Y0), 0x7FFFF);
  for (auto ix = ix0; ix <= ix1; ++ix)
    for (auto iy = iy0; iy <= iy1; ++iy) Collect(Key(ix, iy), out);
}

// A lower bound on the distance from (x, y) to the piece that needs no angles: its distance from
// the whole circle, less how far the stored start lies off RadiusOf's radius. A line gives 0,
// which bounds nothing. Example: radius 5 about (0, 0), start on the circle, point (8, 0): the
// distance is at least 3.
double ArcDistanceAtLeast(const TSpan& s, double x, double y) {
  if (!s.Piece.Arc) return 0;
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  const double r = RadiusOf(s);
  const double off = std::fabs(Norm(s.X0 - cx, s.Y0 - cy) - r);
  return std::fabs(Norm(x - cx, y - cy) - r) - off;
}

double SpanGrid::Nearest(double x, double y, double reach, std::uint32_t& piece,
                         std::uint32_t skip_owner) const {
  thread_local std::vector<std::uint32_t> near;
  Near(x, y, reach, near);
  const TCells& g = *cells_;
  // Only pieces strictly nearer than `reach` are taken. When none is, `reach` is returned and
  // `piece` stays kNone.
  double best = reach;
  piece = kNone;
  for (const std::uint32_t i : near) {
    // (The owner only read when one is skipped: most queries skip none.)
    if (skip_owner != kNone && g.Owners[i] == skip_owner) continue;
    // No nearer than its bounds: most pieces are measured no further.
    const TBox& b = g.Boxes[i];
    // bx and by are how far the point lies outside the bounds along each axis; either one alone at
    // or beyond `best` rules the piece out.
    const double bx = std::max({b.MinX - x, x - b.MaxX, 0.0});
    const double by = std::max({b.MinY - y, y - b.MaxY, 0.0});
    if (bx >= best || by >= best) continue;
    // Nor nearer than its circle, which takes no angles to measure; the
    // margin is far above what rounding may take off either figure on a
    // drawing's coordinates.
    if (ArcDistanceAtLeast(g.Spans[i], x, y) > best + 1e-6) continue;
    const double d = DistanceToPiece(i, x, y);
    if (d < best) {
      best = d;
      piece = i;
    }
  }
  return best;
}

double SpanGrid::DistanceToPiece(std::uint32_t i, double x, double y) const {
  const TCells& g = *cells_;
  // Turns given at construction supply each piece's start angle and sweep, so they are not worked
  // out again on every measure.
  if (g.Turns.empty()) return DistanceTo(g.Spans[i], x, y);
  return DistanceToSwept(g.Spans[i], x, y, g.Turns[i].From, g.Turns[i].Sweep);
}

}  // namespace kerflow
