// The arc of a polyline span, given by the bulge of its start vertex: the
// tangent of a quarter of the arc's angle, negative for clockwise.
#pragma once

#include <cmath>

#include "convert/geometry/vec.h"

namespace kerflow {

// Thresholds held in extended precision: a bulge written as 0.000001 counts
// as straight, 0.999999 takes the general formula, 1.000001 is a semicircle.
inline bool BulgeIsStraight(double b) {
  return std::fabs(static_cast<long double>(b)) < 0.000001L;
}
inline bool BulgeIsSemicircle(double b) {
  const long double a = std::fabs(static_cast<long double>(b));
  return a > 0.999999L && a < 1.000001L;
}

// The centre of the span's arc from p1 to p2 (p1 != p2), unrounded: the
// chord's midpoint for a semicircle, else offset from it along the chord's
// normal by the arc's geometry.
TVec2 BulgeArcCentre(TVec2 p1, TVec2 p2, double b);

}  // namespace kerflow
