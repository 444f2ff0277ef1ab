// Which closed contour lies inside which: a hole inside its part, a part
// inside a frame. A contour lies inside another when a point of its outline
// that is clear of the other's outline lies inside that outline; arcs are
// taken exactly, not as chords. Two outlines that run within the clearance
// (0.05 mm) of each other all round are nested by size: the smaller bounds
// and area are inside. A chain that passes one of its points twice (two
// outlines joined where they touch) is judged loop by loop: what lies in
// any of its loops lies in it.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/pump.h"

namespace kerflow {

constexpr std::uint32_t kNoSurrounding = 0xFFFFFFFFu;

// For each chain, the smallest closed chain that surrounds it, or
// kNoSurrounding; open chains surround nothing and are in nothing.
// Candidates are found through grids of the contours' bounds, from the
// smallest up, so that a drawing of many parts, or of outlines one around
// another, costs little more than its size.
std::vector<std::uint32_t> SurroundingContours(
    const std::vector<TChain>& chains, const TPump& pump = {});

// The closed contours each open chain is cut before: those whose outline
// it crosses, touches or comes within the clearance of, or lies inside.
// An open chain that reaches the bounds of more than a few contours, or is
// too long to be measured against them, is cut before every closed contour.
struct TOpenChainReach {
  std::vector<bool> BeforeAll;          // by chain
  std::vector<std::size_t> Offsets;     // by chain, then one past the last
  std::vector<std::uint32_t> Contours;  // the closed contours reached
};

TOpenChainReach ContoursReachedByOpenChains(const std::vector<TChain>& chains,
                                            const TPump& pump = {});

}  // namespace kerflow
