// Paths onto the program's grid (every coordinate and centre rounded to
// 0.01 by RoundCoord), in the one place that does it and under one rule,
// for full geometry and for cut-ready order alike:
// - a piece whose rounded ends are equal is left out, unless it is an arc
//   that turns more than half a circle as drawn (SweepOf): that is a full
//   circle;
// - an arc so short that the rounding turns it round (the sweep of its
//   rounded points differs from its drawn sweep by more than half a turn,
//   as when its rounded ends reverse it or it starts on its own rounded
//   centre) is cut straight: written as an arc, a controller would refuse
//   it or cut a whole circle.
#pragma once

#include "convert/geometry/path.h"
#include "convert/program_writer.h"

namespace kerflow {

// Writes paths as program blocks: each piece put on the grid under the rule
// above, exactly as RoundToProgramGrid puts it, an idle move to the path's
// start unless the tool is there, then one working block per piece kept.
class PathWriter final : public PathSink {
 public:
  explicit PathWriter(ProgramWriter& writer) : writer_(writer) {}
  void Path(TPath&& path) override;

 private:
  ProgramWriter& writer_;
};

// The path on the program's grid: every point rounded as the program writes
// it, under the rule above. Cut-ready order weighs its orders on the result,
// so that its figures are the program's; a path already on the grid stays
// as it is.
void RoundToProgramGrid(TPath& path);

}  // namespace kerflow
