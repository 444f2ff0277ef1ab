// Cut-ready order: the drawing's paths with the skipped layers left out,
// joined into contours, ordered so that inner contours are cut before the
// contours around them and idle travel stays short, with the figures the
// operator is shown.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/cut_order/pump.h"
#include "convert/geometry/path.h"
#include "convert/kerf/kerf.h"

namespace kerflow {

// The paths to cut, in cutting order, each one run without lifting the
// jet. `paths` are the drawing's paths in the file's order, on the
// drawing's own coordinates: they are joined, nested and ordered as drawn.
// A chain that cuts no more than 0.1 mm is left out. Their points
// come back rounded to the program's 0.01 mm, so that the program writes
// them as they stand and the figures are those of the program. `pump`
// lets the desktop process pending events now and then. With a kerf, the
// closed contours are cut to size (CutToSize) once nested, before they are
// ordered.
std::vector<TPath> OrderForCutting(std::vector<TPath> paths,
                                   const std::vector<std::string>& skip_layers,
                                   TCutOrderReport& report,
                                   const TPump& pump = {},
                                   const TKerfOptions& kerf = {});

// Gathers the paths of a drawing as they are read.
class PathCollector final : public PathSink {
 public:
  void Path(TPath&& path) override { Paths.push_back(std::move(path)); }
  std::vector<TPath> Paths;
};

}  // namespace kerflow
