// The path of a closed contour moved sideways by half the kerf: lines stay
// lines, arcs stay arcs about the same centre, a convex corner is turned on
// an arc about it, and where the moved pieces cross (a concave corner, a
// narrow place) only what lies the full distance from the contour is kept.
#pragma once

#include <vector>

#include "convert/convert_dxf.h"
#include "convert/geometry/path.h"

namespace kerflow {

struct TOffsetContour {
  // The closed paths to cut, each ending where it starts; none when the
  // contour is too narrow everywhere (a hole smaller than the kerf).
  std::vector<TPath> Loops;
  std::vector<TKerfSpot> NarrowSlots;  // walls closer than twice the distance
  std::vector<TKerfSpot>
      SmallFillets;  // arcs on the inner side, radius below it
  // Too fine for the distance to be worked out in reasonable time: Loops is
  // empty and the contour is best cut on its drawn line.
  bool Unmoved = false;
};

// The signed area of a closed path: positive when it runs anticlockwise.
double SignedAreaOf(const TPath& closed);

// Moves the closed path `left` mm to the left of its direction of travel
// (right for a negative `left`).
TOffsetContour OffsetContour(const TPath& closed, double left);

}  // namespace kerflow
