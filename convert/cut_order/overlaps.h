// Stretches drawn twice, cut once: where a piece runs along pieces drawn
// before it, within the tolerance and in either direction, that stretch of
// it is left out. Whole duplicates (near-identical curves too), lines that
// overlap in part and arcs of one circle whose ranges overlap are all cut
// once, and only the union of what they cover is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/cut_order/pump.h"
#include "convert/geometry/path.h"

namespace kerflow {

// Pieces closer than this along a stretch are one cut there (mm).
constexpr double kOverlapTolerance = 0.02;

// Where very many pieces meet at one place (thousands of lines through one
// point), looking at every pair would take hours: past a budget of looks at
// neighbouring pieces, the pieces left are kept as drawn, unchecked.
struct TOverlapLooks {
  // 0: 256 looks a piece and twenty million more.
  std::size_t Budget = 0;
  // Out: the pieces kept as drawn because the budget was spent.
  std::int64_t Unchecked = 0;
};

// Leaves out of `paths` every stretch of a piece that runs along earlier
// pieces, splitting paths where a stretch inside them goes; the pieces kept
// end exactly where the pieces that cover the stretch end, so that they
// join. A stretch that a piece merely crosses or touches stays. Returns the
// length left out (mm).
double RemoveOverlaps(std::vector<TPath>& paths, const TPump& pump = {},
                      TOverlapLooks* looks = nullptr);

}  // namespace kerflow
