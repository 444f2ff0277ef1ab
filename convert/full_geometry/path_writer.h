// Writes paths as program blocks: an idle move to the path's start unless
// the tool is there, then one working block per piece, coordinates and
// centres rounded to 0.01. Pieces that vanish in the rounding are left out.
#pragma once

#include "convert/geometry/path.h"
#include "convert/program_writer.h"

namespace kerflow {

class PathWriter final : public PathSink {
 public:
  explicit PathWriter(ProgramWriter& writer) : writer_(writer) {}
  void Path(TPath&& path) override;

 private:
  ProgramWriter& writer_;
};

}  // namespace kerflow
