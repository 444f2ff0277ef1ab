/*
 * Finds the centre of a polyline span's arc from its chord and bulge: the arc's angle is four
 * times the arctangent of the bulge, and the centre lies on the chord's normal through its
 * midpoint.
 */
#include "convert/geometry/bulge.h"

#include "convert/geometry/angles.h"

namespace kerflow {

TVec2 BulgeArcCentre(TVec2 p1, TVec2 p2, double b) {
  if (BulgeIsSemicircle(b)) return {(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
  const double dx = p2.X - p1.X;
  const double dy = p2.Y - p1.Y;
  const double c = std::sqrt(dx * dx + dy * dy);
  const double ab = std::fabs(b);
  double theta = 4 * std::atan(ab);
  if (ab > 1) theta = kTwoPi - theta;
  const double radius = std::fabs((c / 2) / std::sin(theta / 2));
  const double d = radius * std::cos(theta / 2);
  const bool right =
      b > 1 || (b < 0 && static_cast<long double>(ab) < 0.999999L);
  // A positive h puts the centre left of the chord from p1 to p2, as for a counterclockwise arc
  // under half a turn.
  const double h = right ? -d : d;
  const double ux = dx / c;
  const double uy = dy / c;
  return {p1.X + (c / 2) * ux - h * uy, p1.Y + (c / 2) * uy + h * ux};
}

}  // namespace kerflow
