/*
 * Plane geometry for a span: a line or circular arc from (X0, Y0) to the piece's end point, an arc
 * being given by its centre and turning direction. Angles are read with atan2 about the centre,
 * the radius is taken to the end point, and sweeps are turned into (0, 2 pi] in the arc's
 * direction, with full circles counted as a whole turn. Length, midpoint, bounding box, area term,
 * distance and ray crossings all build on these angles, so a span's ends, centre and Clockwise
 * flag must agree.
 */
#include "convert/cut_order/piece_geometry.h"

#include <algorithm>
#include <cmath>

namespace kerflow {
namespace {

// Quarter and half turns of this are where a circle reaches its extremes in x and y.
constexpr double kPi = kTwoPi / 2;

// The angle into (0, 2 pi].
double PositiveTurn(double a) {
  while (a <= 0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

// Where along the arc, as an angle turned from its start, the direction
// `angle` is reached; `from` is the direction of its start.
double TurnTo(const TSpan& s, double angle, double from) {
  // A clockwise arc turns towards smaller angles, so the difference is taken the other way round.
  return Turn(s.Piece.Clockwise ? from - angle : angle - from);
}

// Returns y when `y` is set, else x, of the point reached after turning `turned` from `from` in
// the arc's own direction.
double PointAt(const TSpan& s, double from, double turned, bool y) {
  const double a = from + (s.Piece.Clockwise ? -turned : turned);
  const double r = RadiusOf(s);
  return y ? s.Piece.CenterY + r * std::sin(a)
           : s.Piece.CenterX + r * std::cos(a);
}

// A part of an arc along which y only rises or only falls.
int MonotoneCrossing(const TSpan& s, double from, double ya, double yb,
                     double mid_turn, double px, double py) {
  // An end exactly at py counts as below, so of two parts meeting at that height only one sees a
  // change of side.
  if ((ya > py) == (yb > py)) return 0;
  const double r = RadiusOf(s);
  const double dy = py - s.Piece.CenterY;
  // Half-width of the circle at height py, clamped at zero so rounding near the top or bottom
  // cannot take the root of a negative.
  const double h = std::sqrt(std::max(0.0, r * r - dy * dy));
  // A part between the top and bottom stays in one half, so its middle point tells which side of
  // the centre it crosses on.
  const bool right_half = PointAt(s, from, mid_turn, false) >= s.Piece.CenterX;
  const double x = right_half ? s.Piece.CenterX + h : s.Piece.CenterX - h;
  return x > px ? 1 : 0;
}

}  // namespace

double RadiusOf(const TSpan& s) {
  // The radius is measured to the end point, so a start a little off the circle leaves it
  // unchanged.
  return Distance(s.Piece.CenterX, s.Piece.CenterY, s.Piece.X, s.Piece.Y);
}

double StartAngle(const TSpan& s) {
  return std::atan2(s.Y0 - s.Piece.CenterY, s.X0 - s.Piece.CenterX);
}

double SweepOf(const TSpan& s) {
  if (IsFullCircle(s)) return kTwoPi;
  return SweepFrom(s, StartAngle(s));
}

double SweepFrom(const TSpan& s, double from) {
  if (IsFullCircle(s)) return kTwoPi;
  return SweepBetween(s, from, EndAngle(s));
}

double EndAngle(const TSpan& s) {
  return std::atan2(s.Piece.Y - s.Piece.CenterY, s.Piece.X - s.Piece.CenterX);
}

double SweepBetween(const TSpan& s, double from, double to) {
  // Full circles get a whole turn before any angle is compared.
  if (IsFullCircle(s)) return kTwoPi;
  return PositiveTurn(s.Piece.Clockwise ? from - to : to - from);
}

double LengthOf(const TSpan& s) {
  if (!s.Piece.Arc) return Distance(s.X0, s.Y0, s.Piece.X, s.Piece.Y);
  // A quarter turn of radius 10 gives 15.71 mm.
  return SweepOf(s) * RadiusOf(s);
}

// Ends are swapped and the direction flipped, so the same arc is traced backwards about the same
// centre.
TSpan Reversed(const TSpan& s) {
  TSpan r;
  r.X0 = s.Piece.X;
  r.Y0 = s.Piece.Y;
  r.Piece = s.Piece;
  r.Piece.X = s.X0;
  r.Piece.Y = s.Y0;
  r.Piece.Clockwise = !s.Piece.Clockwise;
  return r;
}

void MidpointOf(const TSpan& s, double& x, double& y) {
  if (!s.Piece.Arc) {
    x = (s.X0 + s.Piece.X) / 2;
    y = (s.Y0 + s.Piece.Y) / 2;
    return;
  }
  const double from = StartAngle(s);
  // Half the sweep from the start; a semicircle's midpoint is a quarter turn along.
  const double half = SweepFrom(s, from) / 2;
  x = PointAt(s, from, half, false);
  y = PointAt(s, from, half, true);
}

void ExtendBox(TBox& box, const TSpan& s) {
  if (!s.Piece.Arc) {
    box.MinX = std::min(box.MinX, s.X0);
    box.MaxX = std::max(box.MaxX, s.X0);
    box.MinY = std::min(box.MinY, s.Y0);
    box.MaxY = std::max(box.MaxY, s.Y0);
    box.MinX = std::min(box.MinX, s.Piece.X);
    box.MaxX = std::max(box.MaxX, s.Piece.X);
    box.MinY = std::min(box.MinY, s.Piece.Y);
    box.MaxY = std::max(box.MaxY, s.Piece.Y);
    return;
  }
  const double from = StartAngle(s);
  ExtendBoxSwept(box, s, from, SweepFrom(s, from));
}

void ExtendBoxSwept(TBox& box, const TSpan& s, double from, double sweep) {
  const auto take = [&box](double x, double y) {
    box.MinX = std::min(box.MinX, x);
    box.MaxX = std::max(box.MaxX, x);
    box.MinY = std::min(box.MinY, y);
    box.MaxY = std::max(box.MaxY, y);
  };
  take(s.X0, s.Y0);
  take(s.Piece.X, s.Piece.Y);
  // A line reaches its extremes only at its ends.
  if (!s.Piece.Arc) return;
  // The points where the circle meets its bounding box, when the arc
  // passes them.
  const double r = RadiusOf(s);
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  // The circle's rightmost, top, leftmost and bottom points count only when the arc passes them.
  if (TurnTo(s, 0, from) <= sweep) take(cx + r, cy);
  if (TurnTo(s, kPi / 2, from) <= sweep) take(cx, cy + r);
  if (TurnTo(s, kPi, from) <= sweep) take(cx - r, cy);
  if (TurnTo(s, -kPi / 2, from) <= sweep) take(cx, cy - r);
}

double SignedAreaTerm(const TSpan& s) {
  // The shoelace term of the chord; summed round a closed path it gives the enclosed area,
  // positive when anticlockwise.
  const double chord = (s.X0 * s.Piece.Y - s.Piece.X * s.Y0) / 2;
  if (!s.Piece.Arc) return chord;
  const double sweep = SweepOf(s);
  const double r = RadiusOf(s);
  // The segment between chord and arc, r squared times (sweep minus sin sweep) over 2; a
  // semicircle of radius 1 adds or removes pi/2 by direction.
  const double segment = r * r * (sweep - std::sin(sweep)) / 2;
  return chord + (s.Piece.Clockwise ? -segment : segment);
}

double DistanceToSwept(const TSpan& s, double px, double py, double from,
                       double sweep) {
  if (!s.Piece.Arc) return DistanceTo(s, px, py);
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  const double to_centre = Distance(cx, cy, px, py);
  // Inside the swept range the nearest point lies on the radius through the point, so the distance
  // is how far it is off the circle.
  if (to_centre > 0 && TurnTo(s, std::atan2(py - cy, px - cx), from) <= sweep)
    return std::fabs(to_centre - RadiusOf(s));
  return std::min(Distance(s.X0, s.Y0, px, py),
                  Distance(s.Piece.X, s.Piece.Y, px, py));
}

double DistanceTo(const TSpan& s, double px, double py) {
  if (!s.Piece.Arc) {
    const double dx = s.Piece.X - s.X0;
    const double dy = s.Piece.Y - s.Y0;
    const double len2 = dx * dx + dy * dy;
    // Projection onto the line, clamped to its ends: from (0,0)-(10,0), the point (15,3) gives t
    // 1.5, clamped to 1, distance 5.83; a zero-length line uses its start.
    double t = len2 > 0 ? ((px - s.X0) * dx + (py - s.Y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(s.X0 + t * dx, s.Y0 + t * dy, px, py);
  }
  const double cx = s.Piece.CenterX;
  const double cy = s.Piece.CenterY;
  const double to_centre = Distance(cx, cy, px, py);
  // At the centre no direction is defined, so the ends are used instead.
  if (to_centre > 0) {
    const double from = StartAngle(s);
    if (TurnTo(s, std::atan2(py - cy, px - cx), from) <= SweepFrom(s, from))
      return std::fabs(to_centre - RadiusOf(s));
  }
  return std::min(Distance(s.X0, s.Y0, px, py),
                  Distance(s.Piece.X, s.Piece.Y, px, py));
}

int RayCrossings(const TSpan& s, double px, double py) {
  if (!s.Piece.Arc) {
    const double y0 = s.Y0;
    const double y1 = s.Piece.Y;
    // Half-open test: a shared vertex at py counts for only one of its two lines; the sides differ
    // here, so y1 - y0 is never zero below.
    if ((y0 > py) == (y1 > py)) return 0;
    const double x = s.X0 + (py - y0) * (s.Piece.X - s.X0) / (y1 - y0);
    return x > px ? 1 : 0;
  }
  // Split the arc at the top and the bottom of its circle; the parts meet
  // at exactly the same heights, so that a crossing at a joint counts once.
  const double from = StartAngle(s);
  const double sweep = SweepFrom(s, from);
  const double r = RadiusOf(s);
  double cuts[2];
  double heights[2];
  int n = 0;
  for (const double angle : {kPi / 2, -kPi / 2}) {
    const double t = TurnTo(s, angle, from);
    // Strict bounds, so a top or bottom at either end does not cut the arc again.
    if (t > 0 && t < sweep) {
      cuts[n] = t;
      // Exact heights make neighbouring parts compare alike at their joint.
      heights[n] = s.Piece.CenterY + (angle > 0 ? r : -r);
      ++n;
    }
  }
  // Parts must be walked in turning order from the start.
  if (n == 2 && cuts[1] < cuts[0]) {
    std::swap(cuts[0], cuts[1]);
    std::swap(heights[0], heights[1]);
  }
  int crossings = 0;
  double from_turn = 0;
  double from_y = s.Y0;
  // n cuts give n + 1 monotone parts, each crossed at most once.
  for (int i = 0; i <= n; ++i) {
    const double to_turn = i < n ? cuts[i] : sweep;
    const double to_y = i < n ? heights[i] : s.Piece.Y;
    crossings += MonotoneCrossing(s, from, from_y, to_y,
                                  (from_turn + to_turn) / 2, px, py);
    from_turn = to_turn;
    from_y = to_y;
  }
  return crossings;
}

}  // namespace kerflow
