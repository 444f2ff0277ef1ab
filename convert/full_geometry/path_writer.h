// Paths onto the program's grid (every coordinate and centre rounded to
// 0.01 by RoundCoord), in the one place that does it: the writer of paths
// as program blocks, and the rounding cut-ready order weighs its orders on
// before it writes them.
//
// The two decide differently about an arc whose rounded ends coincide, and
// each program depends on its own rule, so both stay as they are:
// - PathWriter keeps it as a full circle when its drawn end is its start
//   or when, measured on the drawn points, it turns half a circle or more;
//   a piece is still when its rounded ends are SamePoint (within 0.005).
// - RoundToProgramGrid keeps it as a full circle when its drawn sweep
//   (SweepOf) is more than half a circle; a piece is still when its rounded
//   ends are equal; an arc so short that the rounding reverses its turn
//   becomes a straight piece.
// An arc of exactly half a turn, or one the two measures of the sweep place
// on either side of half a turn, is where they part. So is an arc so short
// that the rounding turns it round: the writer keeps it an arc (programs of
// real drawings in full geometry hold such arcs), cut-ready order cuts it
// straight. Either rule for both would change programs.
#pragma once

#include "convert/geometry/path.h"
#include "convert/program_writer.h"

namespace kerflow {

// Writes paths as program blocks: an idle move to the path's start unless
// the tool is there, then one working block per piece. Pieces that vanish
// in the rounding are left out.
class PathWriter final : public PathSink {
 public:
  explicit PathWriter(ProgramWriter& writer) : writer_(writer) {}
  void Path(TPath&& path) override;

 private:
  ProgramWriter& writer_;
};

// The path on the program's grid as cut-ready order weighs it: every point
// rounded as the program writes it. A piece that vanishes in the rounding
// is left out, but an arc that turns more than half a circle is a full
// circle; an arc so short that the rounding turns it the other way round
// becomes a straight piece. What remains is written as it stands, so that
// the figures are the program's.
void RoundToProgramGrid(TPath& path);

}  // namespace kerflow
