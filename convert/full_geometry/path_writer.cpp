#include "convert/full_geometry/path_writer.h"

#include <cmath>

#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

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
  RoundToProgramGrid(path);
  if (path.Pieces.empty()) return;
  writer_.IdleMoveUnlessThere(path.StartX, path.StartY);
  for (const TPathPiece& piece : path.Pieces) {
    if (piece.Arc) {
      writer_.WorkArc(piece.X, piece.Y, piece.CenterX, piece.CenterY,
                      piece.Clockwise);
    } else {
      writer_.WorkLine(piece.X, piece.Y);
    }
  }
}

}  // namespace kerflow
