#include "convert/kerf/offset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "convert/kerf/drawn_outline.h"
#include "convert/kerf/span_math.h"

namespace kerflow {
namespace {

// A piece of the moved path whose midpoint is nearer the contour than the
// distance by more than this is in the part (mm).
constexpr double kValidSlack = 1e-6;
// Ends of moved pieces closer than this are one point (mm).
constexpr double kSameEnd = 1e-7;
// How many contour pieces each side of its own a moved piece is first
// measured against.
constexpr int kLocalWindow = 16;
// Up to this many moved pieces are crossed with one another without a grid.
constexpr std::size_t kFewPieces = 32;
// A gap this small between two moved pieces is bridged straight (mm).
constexpr double kBridge = 1e-3;

double Dist(double x0, double y0, double x1, double y1) {
  return Norm(x1 - x0, y1 - y0);
}

// A piece of the moved path and the contour piece it was moved from (-1
// for the turns and joins between them).
struct TRaw {
  TSpan Span;
  int Source = -1;
  int Near = 0;  // the contour piece it runs by, or the corner's first
};

// The piece moved `left` to the left; false when an arc shrinks to nothing.
bool Moved(const TSpan& s, double left, TSpan& out) {
  out = s;
  if (!s.Piece.Arc) {
    double dx = 0, dy = 0;
    DirectionAlong(s, 0, dx, dy);
    out.X0 -= left * dy;
    out.Y0 += left * dx;
    out.Piece.X -= left * dy;
    out.Piece.Y += left * dx;
    return true;
  }
  const double r = RadiusOf(s);
  const double moved = s.Piece.Clockwise ? r + left : r - left;
  if (!(moved > kSameEnd) || r == 0) return false;
  const double f = moved / r;
  const double cx = s.Piece.CenterX, cy = s.Piece.CenterY;
  out.X0 = cx + (s.X0 - cx) * f;
  out.Y0 = cy + (s.Y0 - cy) * f;
  out.Piece.X = cx + (s.Piece.X - cx) * f;
  out.Piece.Y = cy + (s.Piece.Y - cy) * f;
  return true;
}

// The pieces from (ex, ey), where one moved piece ends, to (sx, sy), where
// the next begins, about the contour's corner (vx, vy).
void Join(double ex, double ey, double sx, double sy, double vx, double vy,
          double turn, double ahead, double left, int near,
          std::vector<TRaw>& raw) {
  const double gap = Dist(ex, ey, sx, sy);
  if (gap <= kSameEnd) return;
  // A convex corner on the moved side: round it at the distance. Where the
  // outline turns straight back (a spike, or an arc meeting an edge
  // tangentially) the sign of the turn is rounding noise, and the point is
  // taken as a convex corner: where the wedge is scrap instead, the arc
  // round it comes too near the outline and goes with the other invalid
  // pieces.
  const bool reverses = ahead < 0 && std::fabs(turn) <= 1e-9;
  const bool convex = reverses || (left > 0 ? turn <= 0 : turn >= 0);
  // Across a gap too small to see, a line: an arc between two points so
  // close, its sweep told by the sign of a turn as small, may as well run
  // the whole way round.
  if (convex && gap > kBridge) {
    TSpan arc = StraightSpan(ex, ey, sx, sy);
    arc.Piece.Arc = true;
    arc.Piece.CenterX = vx;
    arc.Piece.CenterY = vy;
    arc.Piece.Clockwise = left > 0;
    raw.push_back({arc, -1, near});
  } else if (gap <= kBridge) {
    raw.push_back({StraightSpan(ex, ey, sx, sy), -1, near});
  } else {
    // Through the corner itself: nearer than the distance, so dropped
    // where the moved pieces cross.
    raw.push_back({StraightSpan(ex, ey, vx, vy), -1, near});
    raw.push_back({StraightSpan(vx, vy, sx, sy), -1, near});
  }
}

// The piece's bounds, as ExtendBox gives them from its start.
TBox BoxOf(const TSpan& s) {
  TBox box{s.X0, s.Y0, s.X0, s.Y0};
  ExtendBox(box, s);
  return box;
}

// Grows `box` over `more`: the same figures ExtendBox would take into it.
void Widen(TBox& box, const TBox& more) {
  box.MinX = std::min(box.MinX, more.MinX);
  box.MinY = std::min(box.MinY, more.MinY);
  box.MaxX = std::max(box.MaxX, more.MaxX);
  box.MaxY = std::max(box.MaxY, more.MaxY);
}

bool Adjacent(int i, int j, int n) {
  const int d = std::abs(i - j);
  return d <= 1 || d == n - 1;
}

// The point of the piece nearest to (x, y), and its direction of travel.
void NearestOn(const TSpan& s, double x, double y, double& nx, double& ny,
               double& dx, double& dy) {
  if (!s.Piece.Arc) {
    const double lx = s.Piece.X - s.X0, ly = s.Piece.Y - s.Y0;
    const double len2 = lx * lx + ly * ly;
    const double t =
        len2 > 0
            ? std::clamp(((x - s.X0) * lx + (y - s.Y0) * ly) / len2, 0.0, 1.0)
            : 0;
    nx = s.X0 + t * lx;
    ny = s.Y0 + t * ly;
    DirectionAlong(s, 0, dx, dy);
    return;
  }
  const double cx = s.Piece.CenterX, cy = s.Piece.CenterY;
  const double d = Dist(cx, cy, x, y);
  const double r = RadiusOf(s);
  nx = d > 0 ? cx + (x - cx) * r / d : s.X0;
  ny = d > 0 ? cy + (y - cy) * r / d : s.Y0;
  const double rx = nx - cx, ry = ny - cy;
  dx = s.Piece.Clockwise ? ry / r : -ry / r;
  dy = s.Piece.Clockwise ? -rx / r : rx / r;
}

void AddSpot(std::vector<TKerfSpot>& spots, double x, double y, double apart) {
  for (const TKerfSpot& s : spots)
    if (Dist(s.X, s.Y, x, y) < apart) return;
  spots.push_back({x, y});
}

// For an arc on the inner side smaller than the distance (its radius
// moved below zero): the point the distance from both its ends on the
// moved side, where the circles about its ends meet. The chord is never
// longer than the arc's diameter, so less than twice the distance.
void CuspOf(const TSpan& s, double left, double& x, double& y) {
  const double cx = s.Piece.X - s.X0, cy = s.Piece.Y - s.Y0;
  const double chord = Norm(cx, cy);
  const double distance = std::fabs(left);
  const double half = chord / 2;
  const double h = std::sqrt(std::max(0.0, distance * distance - half * half));
  x = s.X0 + cx / 2;
  y = s.Y0 + cy / 2;
  if (chord == 0) return;
  // To the left of the chord for a positive `left`.
  const double side = left > 0 ? h : -h;
  x -= side * cy / chord;
  y += side * cx / chord;
}

TOffsetContour OffsetCircle(const TSpan& circle, double left) {
  TOffsetContour result;
  TSpan moved;
  if (!Moved(circle, left, moved)) return result;  // smaller than the kerf
  TPath loop;
  loop.StartX = moved.X0;
  loop.StartY = moved.Y0;
  moved.Piece.X = moved.X0;
  moved.Piece.Y = moved.Y0;
  loop.Pieces.push_back(moved.Piece);
  result.Loops.push_back(std::move(loop));
  return result;
}

// Joins the kept pieces, end to start, into closed paths.
std::vector<TPath> Loops(const std::vector<TSpan>& kept) {
  // By the x of their start, pieces starting at the same x in their order.
  std::vector<std::pair<double, std::size_t>> by_start_x;
  by_start_x.reserve(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k)
    by_start_x.emplace_back(kept[k].X0, k);
  std::sort(by_start_x.begin(), by_start_x.end());
  std::vector<bool> used(kept.size(), false);
  const auto next_of = [&](std::size_t cur, double reach) -> std::size_t {
    const double x = kept[cur].Piece.X, y = kept[cur].Piece.Y;
    const std::size_t after = cur + 1 < kept.size() ? cur + 1 : 0;
    if (!used[after] && Dist(kept[after].X0, kept[after].Y0, x, y) <= reach)
      return after;
    std::size_t best = kept.size();
    double best_d = reach;
    const auto first_near =
        std::lower_bound(by_start_x.begin(), by_start_x.end(), x - reach,
                         [](const std::pair<double, std::size_t>& a, double b) {
                           return a.first < b;
                         });
    for (auto it = first_near; it != by_start_x.end() && it->first <= x + reach;
         ++it) {
      const double d = Dist(kept[it->second].X0, kept[it->second].Y0, x, y);
      if (!used[it->second] && d <= best_d) {
        best = it->second;
        best_d = d;
      }
    }
    return best;
  };
  std::vector<TPath> loops;
  for (std::size_t first = 0; first < kept.size(); ++first) {
    if (used[first]) continue;
    TPath loop;
    loop.StartX = kept[first].X0;
    loop.StartY = kept[first].Y0;
    loop.Pieces.reserve(kept.size() - first);
    std::size_t cur = first;
    used[cur] = true;
    loop.Pieces.push_back(kept[cur].Piece);
    bool closed = false;
    while (true) {
      const TPathPiece& last = loop.Pieces.back();
      if (Dist(last.X, last.Y, loop.StartX, loop.StartY) <= kSameEnd ||
          (loop.Pieces.size() > 1 &&
           Dist(last.X, last.Y, loop.StartX, loop.StartY) <= kBridge &&
           next_of(cur, kSameEnd) == kept.size())) {
        closed = true;
        break;
      }
      std::size_t next = next_of(cur, kSameEnd);
      if (next == kept.size()) next = next_of(cur, kBridge);
      if (next == kept.size()) break;
      used[next] = true;
      loop.Pieces.push_back(kept[next].Piece);
      cur = next;
    }
    // One piece cannot close a loop: no moved piece is a whole circle.
    if (!closed || loop.Pieces.size() < 2) continue;
    TPathPiece& last = loop.Pieces.back();
    const double x0 = loop.Pieces[loop.Pieces.size() - 2].X;
    const double y0 = loop.Pieces[loop.Pieces.size() - 2].Y;
    const double sweep = last.Arc ? SweepOf(TSpan{x0, y0, last}) : 0;
    last.X = loop.StartX;
    last.Y = loop.StartY;
    // Closing the gap must not turn a short arc the other way round.
    if (last.Arc && std::fabs(SweepOf(TSpan{x0, y0, last}) - sweep) > 1e-3)
      last.Arc = false;
    if (std::fabs(SignedAreaOf(loop)) <= 1e-9) continue;
    loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

double SignedAreaOf(const TPath& closed) {
  double area = 0;
  ForEachSpan(closed, [&area](const TSpan& s) { area += SignedAreaTerm(s); });
  return area;
}

TOffsetContour OffsetContour(const TPath& closed, double left) {
  const std::vector<TSpan> drawn = PathSpans(closed);
  if (drawn.size() == 1 && IsFullCircle(drawn[0]))
    return OffsetCircle(drawn[0], left);
  const std::vector<TSpan> spans = OutlineToMove(drawn);
  const int n = static_cast<int>(spans.size());
  TOffsetContour result;
  const double distance = std::fabs(left);

  // The moved pieces with what joins them, in the contour's order.
  std::vector<TSpan> moved(n);
  std::vector<bool> kept(n);
  for (int i = 0; i < n; ++i) {
    kept[i] = Moved(spans[i], left, moved[i]);
    if (!kept[i]) {
      // An arc on the inner side smaller than the distance: the torch
      // leaves it rounded to the distance. The arc has no moved piece; what
      // lies the distance from it is the distance from its two ends, which
      // meet (nearest the arc) at the cusp point.
      double x = 0, y = 0;
      MidpointOf(spans[i], x, y);
      AddSpot(result.SmallFillets, x, y, distance);
      CuspOf(spans[i], left, x, y);
      moved[i] = StraightSpan(x, y, x, y);
    }
  }
  std::vector<TRaw> raw;
  raw.reserve(3 * n);
  for (int i = 0; i < n; ++i) {
    if (kept[i]) raw.push_back({moved[i], i, i});
    const int j = (i + 1) % n;
    const double ex = moved[i].Piece.X, ey = moved[i].Piece.Y;
    const double sx = moved[j].X0, sy = moved[j].Y0;
    const double vx = spans[i].Piece.X, vy = spans[i].Piece.Y;
    double d0x = 0, d0y = 0, d1x = 0, d1y = 0;
    if (kept[i] && kept[j]) {
      DirectionAlong(spans[i], 1, d0x, d0y);
      DirectionAlong(spans[j], 0, d1x, d1y);
    } else {
      // Next to a vanished arc, the corner is turned by how the moved
      // ends lie about it: the directions of travel that would put them
      // there (for a negative `left` both turned round, which changes
      // neither their cross nor their dot product).
      const double e = Dist(vx, vy, ex, ey), f = Dist(vx, vy, sx, sy);
      if (e > 0 && f > 0) {
        d0x = (ey - vy) / e, d0y = -(ex - vx) / e;
        d1x = (sy - vy) / f, d1y = -(sx - vx) / f;
      }
    }
    Join(ex, ey, sx, sy, vx, vy, d0x * d1y - d0y * d1x, d0x * d1x + d0y * d1y,
         left, i, raw);
  }
  raw.erase(std::remove_if(raw.begin(), raw.end(),
                           [](const TRaw& r) {
                             return LengthOf(r.Span) <= kSameEnd / 10;
                           }),
            raw.end());

  // Where the moved pieces cross one another.
  // Each piece's bounds, worked out once for the whole contour's and the
  // grid's.
  std::vector<TBox> span_boxes;
  std::vector<TTurnedSpan> span_turns;
  span_boxes.reserve(spans.size());
  span_turns.reserve(spans.size());
  TBox all{closed.StartX, closed.StartY, closed.StartX, closed.StartY};
  for (const TSpan& s : spans) {
    span_turns.push_back(Turned(s));
    TBox box{s.X0, s.Y0, s.X0, s.Y0};
    ExtendBoxSwept(box, s, span_turns.back().From, span_turns.back().Sweep);
    span_boxes.push_back(box);
    Widen(all, box);
  }
  const double cell = CellFor(all, raw.size(), distance);
  std::vector<TSpan> raw_spans;
  std::vector<TBox> raw_span_boxes;
  raw_spans.reserve(raw.size());
  raw_span_boxes.reserve(raw.size());
  for (const TRaw& r : raw) {
    raw_spans.push_back(r.Span);
    raw_span_boxes.push_back(BoxOf(r.Span));
  }
  // Few moved pieces are each measured against every later one whose bounds
  // come near, as a grid would find them, without building one.
  const bool few = raw_spans.size() <= kFewPieces;
  std::vector<TBox> raw_boxes;
  if (few) {
    const double slack = cell * 1e-2;
    for (const TBox& box : raw_span_boxes) {
      raw_boxes.push_back({box.MinX - slack, box.MinY - slack, box.MaxX + slack,
                           box.MaxY + slack});
    }
  }
  const SpanGrid raw_grid(
      few ? std::vector<TSpan>{} : raw_spans,
      std::vector<std::uint32_t>(few ? 0 : raw_spans.size(), 0),
      few ? std::vector<TBox>{} : std::move(raw_span_boxes), cell);
  std::vector<TTurnedSpan> raw_turned;
  raw_turned.reserve(raw_spans.size());
  for (const TSpan& span : raw_spans) raw_turned.push_back(Turned(span));
  // Where each moved piece is crossed: (piece, along it).
  std::vector<std::pair<std::uint32_t, double>> cuts;
  std::vector<std::uint32_t> near;
  std::vector<TCrossing> crossings;
  std::size_t total_crossings = 0;
  const std::size_t budget = 64 * raw.size() + 100000;
  for (std::uint32_t i = 0; i < raw.size(); ++i) {
    if (few) {
      near.clear();
      const TBox& a = raw_boxes[i];
      for (std::uint32_t j = i + 1; j < raw.size(); ++j) {
        const TBox& b = raw_boxes[j];
        if (a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY &&
            b.MinY <= a.MaxY)
          near.push_back(j);
      }
    } else {
      raw_grid.NearMember(i, 0, near);
    }
    for (const std::uint32_t j : near) {
      if (j <= i) continue;
      crossings.clear();
      CrossingsOf(raw_turned[i], raw_turned[j], crossings);
      for (const TCrossing& c : crossings) {
        cuts.emplace_back(i, c.A);
        cuts.emplace_back(j, c.B);
      }
      total_crossings += crossings.size();
    }
    if (total_crossings > budget) {
      // Detail so much finer than the kerf that the moved pieces cross
      // each other everywhere: left on its drawn line.
      result.Unmoved = true;
      return result;
    }
  }

  // What lies the full distance from the contour is kept.
  const SpanGrid contour(
      spans, std::vector<std::uint32_t>(spans.size(), 0), std::move(span_boxes),
      CellFor(all, spans.size(), distance), std::move(span_turns));
  std::vector<TSpan> valid;
  std::set<std::pair<int, int>> slot_walls;  // each slot named once
  // Each piece's in the order found.
  std::stable_sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) {
    return a.first < b.first;
  });
  std::vector<double> t;
  std::size_t next_cut = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Where the piece is crossed and its own ends, along it.
    t.clear();
    for (; next_cut < cuts.size() && cuts[next_cut].first == i; ++next_cut)
      t.push_back(cuts[next_cut].second);
    t.push_back(0);
    t.push_back(1);
    std::sort(t.begin(), t.end());
    double whole_sweep = -1;  // of the moved arc, once asked
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
      if (t[k + 1] - t[k] <= 1e-9) continue;
      TSpan part = PartOf(raw_spans[i], t[k], t[k + 1]);
      double mx = 0, my = 0;
      if (part.Piece.Arc) {
        if (whole_sweep < 0) whole_sweep = SweepOf(raw_spans[i]);
        const PointsAlong arc(part);
        if (std::fabs(arc.Sweep() - (t[k + 1] - t[k]) * whole_sweep) > 1e-6) {
          // So short that its ends swap round the circle: a straight piece.
          part.Piece.Arc = false;
          PointAlong(part, 0.5, mx, my);
        } else {
          arc.At(0.5, mx, my);
        }
      } else {
        PointAlong(part, 0.5, mx, my);
      }
      // The contour's pieces next to it first: in a dense run of short
      // pieces they are what makes most moved pieces invalid.
      std::uint32_t nearest = SpanGrid::kNone;
      double d = distance;
      // (A contour of few pieces is measured through the grid alone.)
      const int window = n > 4 * kLocalWindow ? kLocalWindow : -1;
      for (int k = -window; k <= window; ++k) {
        const int j = ((raw[i].Near + k) % n + n) % n;
        if (ArcDistanceAtLeast(spans[j], mx, my) > d + 1e-6) continue;
        const double dj =
            contour.DistanceToPiece(static_cast<std::uint32_t>(j), mx, my);
        if (dj < d) {
          d = dj;
          nearest = static_cast<std::uint32_t>(j);
        }
      }
      if (d >= distance - kValidSlack)
        d = contour.Nearest(mx, my, distance, nearest);
      if (d >= distance - kValidSlack) {
        valid.push_back(part);
        continue;
      }
      // Walls facing each other closer than twice the distance: a slot
      // the torch cannot enter.
      const int source = raw[i].Source;
      if (source < 0 || nearest == SpanGrid::kNone ||
          Adjacent(source, static_cast<int>(nearest), n))
        continue;
      double ax = 0, ay = 0, adx = 0, ady = 0, bx = 0, by = 0, bdx = 0, bdy = 0;
      NearestOn(spans[source], mx, my, ax, ay, adx, ady);
      NearestOn(spans[nearest], mx, my, bx, by, bdx, bdy);
      const int other = static_cast<int>(nearest);
      const std::pair<int, int> walls{std::min(source, other),
                                      std::max(source, other)};
      if (adx * bdx + ady * bdy < -0.5 && slot_walls.insert(walls).second)
        AddSpot(result.NarrowSlots, (ax + bx) / 2, (ay + by) / 2, 4 * distance);
    }
  }
  result.Loops = Loops(valid);
  for (TPath& loop : result.Loops) loop.Layer = closed.Layer;
  return result;
}

}  // namespace kerflow
