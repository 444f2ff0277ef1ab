#include "convert/full_geometry/path_writer.h"

#include <cmath>

#include "convert/cut_order/piece_geometry.h"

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

// Rounding moves an arc's ends by less than 0.01: only an arc whose ends
// are closer than this can turn the other way round.
bool ShortChord(const TSpan& s) {
  const double dx = s.Piece.X - s.X0;
  const double dy = s.Piece.Y - s.Y0;
  return dx * dx + dy * dy <= 0.05 * 0.05;
}

}  // namespace

void RoundToProgramGrid(TPath& path) {
  double drawn_x = path.StartX;  // where the piece starts as drawn
  double drawn_y = path.StartY;
  double x = path.StartX = RoundCoord(path.StartX);  // and as written
  double y = path.StartY = RoundCoord(path.StartY);
  std::size_t kept = 0;
  for (const TPathPiece& piece : path.Pieces) {
    const TSpan drawn{drawn_x, drawn_y, piece};
    TPathPiece out = piece;
    out.X = RoundCoord(piece.X);
    out.Y = RoundCoord(piece.Y);
    out.CenterX = RoundCoord(piece.CenterX);
    out.CenterY = RoundCoord(piece.CenterY);
    drawn_x = piece.X;
    drawn_y = piece.Y;
    if (out.X == x && out.Y == y) {
      if (!piece.Arc || SweepOf(drawn) <= kTwoPi / 2) continue;
    } else if (out.Arc && ShortChord(drawn) &&
               std::fabs(SweepOf(TSpan{x, y, out}) - SweepOf(drawn)) >
                   kTwoPi / 2) {
      out.Arc = false;
    }
    path.Pieces[kept++] = out;
    x = out.X;
    y = out.Y;
  }
  path.Pieces.resize(kept);
}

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
