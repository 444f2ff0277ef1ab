#include "convert/full_geometry/path_writer.h"

#include <cmath>

namespace kerflow {
namespace {

// An arc whose rounded ends coincide is a full circle when it was meant as
// one (its end is its start) or when it turns more than half a circle;
// otherwise it is too short to cut.
bool TurnsFully(double from_x, double from_y, const TPathPiece& piece) {
  if (piece.X == from_x && piece.Y == from_y) return true;
  const double ax = from_x - piece.CenterX;
  const double ay = from_y - piece.CenterY;
  const double bx = piece.X - piece.CenterX;
  const double by = piece.Y - piece.CenterY;
  double cross = ax * by - ay * bx;
  if (piece.Clockwise) cross = -cross;
  const double dot = ax * bx + ay * by;
  // The counter-clockwise angle from a to b is more than half a turn.
  return cross < 0 || (cross == 0 && dot < 0);
}

}  // namespace

void PathWriter::Path(TPath&& path) {
  bool started = false;
  double x = path.StartX;  // the piece's start, unrounded
  double y = path.StartY;
  const double start_x = RoundCoord(path.StartX);
  const double start_y = RoundCoord(path.StartY);
  double at_x = start_x;  // where the written path stands, rounded
  double at_y = start_y;
  for (const TPathPiece& piece : path.Pieces) {
    const double to_x = RoundCoord(piece.X);
    const double to_y = RoundCoord(piece.Y);
    const bool still = SamePoint(at_x, at_y, to_x, to_y);
    const bool full = piece.Arc && still && TurnsFully(x, y, piece);
    x = piece.X;
    y = piece.Y;
    if (still && !full) continue;
    if (!started) {
      writer_.IdleMoveUnlessThere(start_x, start_y);
      started = true;
    }
    if (piece.Arc) {
      writer_.WorkArc(to_x, to_y, RoundCoord(piece.CenterX),
                      RoundCoord(piece.CenterY), piece.Clockwise);
    } else {
      writer_.WorkLine(to_x, to_y);
    }
    at_x = to_x;
    at_y = to_y;
  }
}

}  // namespace kerflow
