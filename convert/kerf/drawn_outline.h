// A closed outline as drawn, made fit to be moved sideways: what a curve
// fitted to a drawing leaves below any kerf (whiskers where its pieces
// meet, arcs whose ends lie off one circle, runs of many short lines) is
// taken out or evened, well inside the program's 0.01 mm grid.
#pragma once

#include <vector>

#include "convert/cut_order/piece_geometry.h"

namespace kerflow {

// The pieces of a closed outline, each starting where the one before it
// ends, as the offset takes them.
std::vector<TSpan> OutlineToMove(const std::vector<TSpan>& drawn);

}  // namespace kerflow
