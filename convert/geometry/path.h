// The geometry the extended conversion modes work on: paths of straight and
// circular pieces in drawing coordinates, before any rounding. Full geometry
// produces them from the drawing's entities; cut-ready order joins and
// orders them; the path writer turns them into program blocks.
#pragma once

#include <string>
#include <vector>

namespace kerflow {

// One piece of a path, from the end of the piece before it (or the path's
// start) to (X, Y).
// The two flags sit together after the numbers: 40 bytes a piece, not 48,
// which counts on a drawing of millions of pieces.
struct TPathPiece {
  double X = 0;
  double Y = 0;
  // Arcs only: the centre, and the direction of travel. An arc whose end is
  // its start is a full circle.
  double CenterX = 0;
  double CenterY = 0;
  bool Arc = false;  // false: straight cut
  bool Clockwise = false;
};

// A run of pieces cut without lifting the jet: one contour of the program
// when cut on its own.
struct TPath {
  double StartX = 0;
  double StartY = 0;
  std::vector<TPathPiece> Pieces;
  std::string Layer;  // the entity's layer (group 8), as read
};

// Receives paths in the order they are produced.
class PathSink {
 public:
  virtual ~PathSink() = default;
  virtual void Path(TPath&& path) = 0;
};

}  // namespace kerflow
