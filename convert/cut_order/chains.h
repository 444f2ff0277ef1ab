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
};

// Splits the paths into their pieces and joins the pieces into chains.
// Chains start at loose ends where there are any, so that an open run is
// cut from end to end; the rest are closed loops, each begun with its
// earliest piece as drawn. Where more than two pieces meet, a piece that
// closes the chain is taken first, then the earliest in the file; a walk
// that comes back to a point it passed leaves the loop it went round as a
// closed chain of its own, so that a closed outline stays closed whatever
// touches it. A full circle is a chain of its own and is never reversed;
// a piece no longer than the tolerance whose ends meet is left out, and so
// is an open run no longer than twice the tolerance hanging off other
// pieces. The
// chains come in the order of their earliest pieces.
std::vector<TChain> JoinIntoChains(const std::vector<TPath>& paths);

}  // namespace kerflow
