// Pieces joined into chains: wherever an end of a piece lies within the
// joining tolerance of an end of another, the two are cut as one run,
// reversing pieces as needed. A piece drawn twice is cut once.
#pragma once

#include <cstddef>
#include <vector>

#include "convert/geometry/path.h"

namespace kerflow {

// Ends closer than this are one point of a contour (mm).
constexpr double kJoinTolerance = 0.02;

struct TChain {
  // The joined pieces. Each joint is written once: a piece starts where the
  // piece before it ends. A closed chain ends exactly at its start.
  TPath Path;
  bool Closed = false;
  std::size_t FileOrder = 0;  // the place of its earliest piece in the file
  // A closed chain given its lead-in and lead-out: it is cut from its
  // start (the pierce) to its end, never begun elsewhere.
  bool FixedStart = false;
};

// Splits the paths into their pieces and joins the pieces into chains.
// Chains start at loose ends and other points where an odd number of
// pieces meet, so that an open run is cut from end to end; where more than
// two pieces meet, a piece that closes the chain is taken first, then the
// earliest in the file, and an open chain leaves each loop it went round as
// a closed chain of its own, so that a closed outline stays closed whatever
// hangs off it. The pieces left then meet in even numbers everywhere: the
// pieces that hang together are cut as one closed chain, begun with the
// earliest of them as drawn, however often it passes a point. A full
// circle is a chain of its own and is never reversed. A piece whose ends
// meet that is no circle is left out where other pieces are cut at its
// point (and cut on its own where none are); so is an open run no longer
// than twice the tolerance hanging off other pieces. The chains come in the
// order of their earliest pieces. The paths are let go as their pieces are
// joined, so that a large drawing is not held twice.
std::vector<TChain> JoinIntoChains(std::vector<TPath> paths);

}  // namespace kerflow
