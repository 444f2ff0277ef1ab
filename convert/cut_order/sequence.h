// The order in which the chains are cut, and where each one starts. Open
// chains come first; a closed contour comes after every closed contour
// inside it. Within that rule the next contour is the nearest one that may
// be cut next, from where the last one ended, starting at the origin.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/nesting.h"
#include "convert/cut_order/pump.h"

namespace kerflow {

struct TCutStep {
  std::uint32_t Chain = 0;
  // A closed chain starts at this vertex: its start for 0, else the end of
  // piece Vertex - 1. An open chain starts at its start for 0 and is run
  // backwards from its end for 1.
  std::uint32_t Vertex = 0;
};

// The nearest next contour each time, found in a k-d tree of the contours'
// possible starts (both ends of an open chain, every vertex of a closed
// one). `surrounding` comes from SurroundingContours.
std::vector<TCutStep> NearestNextOrder(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, const TPump& pump = {});

// The file's order as far as the rule allows: a contour whose inner
// contours are not all cut yet waits until they are. With `nearest_start`,
// each contour starts at its vertex (or end) nearest to the last end,
// otherwise where it was drawn.
std::vector<TCutStep> FileOrderWithinRule(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, bool nearest_start);

// The file's order made valid: each chain in the file's order, but first,
// in the file's order too, every chain that must be cut before it and is
// not cut yet: the closed contours right inside it and the open chains
// that reach it, each with what must come before it in turn. So a contour
// moves up just before the first contour around it, and an open chain
// just before the first closed contour it reaches; open chains that reach
// too many to say are cut first. With `nearest_start`, each chain starts
// at its vertex (or end) nearest to the last end, otherwise where it was
// joined to start.
std::vector<TCutStep> ValidFileOrder(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, const TOpenChainReach& reach,
    bool nearest_start);

// The chain as it is cut in this step; the chain is left empty.
TPath Arranged(TChain&& chain, const TCutStep& step);

// The idle travel of a program that cuts these steps in turn, from the
// origin and back to it (mm), measured as the report measures the program:
// a chain that cuts nothing (every piece ends where it starts) is left out.
double IdleTravelOf(const std::vector<TChain>& chains,
                    const std::vector<TCutStep>& steps);

}  // namespace kerflow
