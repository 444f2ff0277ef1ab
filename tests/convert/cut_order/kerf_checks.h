// What the kerf tests measure on a program cut to size: how near its
// moves come to the drawn outlines, and how far the cut strays from them.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow::testing {

// The program's grid moves a point by up to 0.005 each way.
inline constexpr double kGrid = 0.0075;

inline std::vector<TPath> Cut(std::vector<TPath> paths, double kerf,
                              TCutOrderReport& report, double lead_in = 3,
                              double lead_out = 1) {
  return OrderForCutting(std::move(paths), {}, report, {},
                         TKerfOptions{kerf, lead_in, lead_out});
}

inline double NearestTo(const std::vector<TPath>& paths, double x, double y) {
  double nearest = 1e300;
  for (const TPath& p : paths)
    for (const TSpan& s : SpansOf(p))
      nearest = std::min(nearest, DistanceTo(s, x, y));
  return nearest;
}

// The nearest any jet-on move (leads included) comes to the drawn
// outlines: never below half the kerf, or the torch cuts into a part.
inline double ClosestApproach(const std::vector<TPath>& cut,
                              const std::vector<TPath>& drawn) {
  double closest = 1e300;
  for (const TPath& p : cut) {
    for (const TSpan& s : SpansOf(p)) {
      for (int k = 0; k <= 64; ++k) {
        const XY q = testing::PointAlong(s, k / 64.0);
        closest = std::min(closest, NearestTo(drawn, q.x, q.y));
      }
    }
  }
  return closest;
}

// The largest distance from the middle of a drawn piece to the cut: half
// the kerf wherever the part comes out as drawn.
inline double FarthestMiddle(const std::vector<TPath>& drawn,
                             const std::vector<TPath>& cut) {
  double farthest = 0;
  for (const TPath& p : drawn) {
    for (const TSpan& s : SpansOf(p)) {
      const XY m = testing::PointAlong(s, 0.5);
      farthest = std::max(farthest, NearestTo(cut, m.x, m.y));
    }
  }
  return farthest;
}

}  // namespace kerflow::testing
