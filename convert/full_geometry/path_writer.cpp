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

// The rule, piece by piece: calls visit(piece) for each piece of the path
// that stays, on the grid, in order. (x, y) is the path's start on the
// grid. Piece by piece, so that the writer writes each as it is rounded.
template <typename Visit>
void ForEachPieceOnGrid(const TPath& path, double x, double y, Visit visit) {
  double drawn_x = path.StartX;  // where the piece starts as drawn
  double drawn_y = path.StartY;
  for (const TPathPiece& piece : path.Pieces) {
    const TSpan drawn{drawn_x, drawn_y, piece};
    TPathPiece out = piece;
    out.X = RoundCoord(piece.X);
    out.Y = RoundCoord(piece.Y);
    out.CenterX = RoundCoord(piece.CenterX);
    out.CenterY = RoundCoord(piece.CenterY);
    drawn_x = piece.X;
    drawn_y = piece.Y;
    // An arc that starts or ends on its own centre has no radius there: a
    // controller refuses it, or cuts what it likes.
    const bool on_own_centre =
        out.Arc && ((x == out.CenterX && y == out.CenterY) ||
                    (out.X == out.CenterX && out.Y == out.CenterY));
    if (out.X == x && out.Y == y) {
      if (!piece.Arc || on_own_centre || SweepOf(drawn) <= kTwoPi / 2) continue;
    } else if (on_own_centre || (out.Arc && ShortChord(drawn) &&
                                 std::fabs(SweepOf(TSpan{x, y, out}) -
                                           SweepOf(drawn)) > kTwoPi / 2)) {
      out.Arc = false;
    }
    x = out.X;
    y = out.Y;
    visit(out);
  }
}

}  // namespace

void RoundToProgramGrid(TPath& path) {
  const double start_x = RoundCoord(path.StartX);
  const double start_y = RoundCoord(path.StartY);
  std::size_t kept = 0;
  // A kept piece goes to a place the walk has passed.
  ForEachPieceOnGrid(path, start_x, start_y,
                     [&](const TPathPiece& out) { path.Pieces[kept++] = out; });
  path.Pieces.resize(kept);
  path.StartX = start_x;
  path.StartY = start_y;
}

void PathWriter::Path(TPath&& path) {
  const double start_x = RoundCoord(path.StartX);
  const double start_y = RoundCoord(path.StartY);
  bool started = false;
  ForEachPieceOnGrid(path, start_x, start_y, [&](const TPathPiece& piece) {
    if (!started) {
      writer_.IdleMoveUnlessThere(start_x, start_y);
      started = true;
    }
    if (piece.Arc) {
      writer_.WorkArc(piece.X, piece.Y, piece.CenterX, piece.CenterY,
                      piece.Clockwise);
    } else {
      writer_.WorkLine(piece.X, piece.Y);
    }
  });
}

}  // namespace kerflow
