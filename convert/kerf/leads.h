// Where a contour moved into the scrap starts, and the lead-in from a
// pierce in the scrap to that start and the lead-out after it closes. No
// lead comes nearer a drawn part than half the kerf.
#pragma once

#include "convert/geometry/path.h"
#include "convert/kerf/span_math.h"

namespace kerflow {

struct TLeadRoom {
  const SpanGrid* Drawn = nullptr;  // the drawn closed contours
  double HalfKerf = 0;
  double LeadIn = 0;
  double LeadOut = 0;
  // For a hole: the drawn contours of the parts that lie in it, as ranges
  // of pieces of `Drawn` ([first, second)). A pierce in the hole keeps out
  // of them, though they are cut first.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Inside;
};

// The closed path `loop` begun at the start chosen for it, with its leads:
// from the pierce, the lead-in, the loop, the lead-out. `scrap_left` tells
// on which side of the loop's direction the scrap lies; `hole` that the
// loop lies in a hole, where a lead-in that fits nowhere begins at the
// point of the hole farthest from its edge.
TPath WithLeads(const TPath& loop, bool scrap_left, bool hole,
                const TLeadRoom& room);

}  // namespace kerflow
