// Parts to size: each closed contour's path moved half the kerf into the
// scrap (a part outward, a hole inward, by the depth of its nesting), with
// a lead-in from a pierce in the scrap and a lead-out back into it. Open
// chains stay on their line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/cut_order/chains.h"
#include "convert/cut_order/nesting.h"

namespace kerflow {

struct TKerfOptions {
  double Kerf = 0;  // mm; 0 leaves the path on the drawn line
  double LeadIn = 3;
  double LeadOut = 1;
  // Looks at pieces of neighbouring parts while finding parts closer than
  // the kerf (0: the default, four million and 8192 a drawn piece, up to some
  // thirty million). Where
  // thousands of parts crowd one place, comparing every pair would take
  // hours: past the budget the parts left are counted as unchecked.
  std::size_t CloseLooks = 0;
  // Looks at drawn pieces near the moved contours and their leads (0: the
  // default, four million and 4096 a drawn piece, up to some hundred
  // million). Once spent, the
  // contours left are cut on their drawn line and named: only thousands of
  // parts on one place come near it.
  std::uint64_t LeadLooks = 0;
  // The threads that move the contours and find their leads at once (0: one
  // a core). The program and the report are the same however many.
  unsigned Threads = 0;
};

// Moves the closed chains (on the drawing's own coordinates) and gives
// each its leads; the chains with leads keep the start they were given.
// `surrounding` (from SurroundingContours) and `reach` grow with the
// chains a contour splits into in a narrow place, each cut before the
// first of them. `left_out` tells by chain the holes too small to cut: they
// cut nothing.
void CutToSize(std::vector<TChain>& chains,
               std::vector<std::uint32_t>& surrounding, TOpenChainReach& reach,
               const TKerfOptions& options, TKerfReport& report,
               std::vector<bool>& left_out);

}  // namespace kerflow
