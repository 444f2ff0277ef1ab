#include "convert/geometry/conic.h"

#include <algorithm>
#include <cmath>

#include "convert/geometry/angles.h"

namespace kerflow {

TVec2 TConic::At(double t) const {
  const double c = std::cos(t);
  const double s = std::sin(t);
  // Each coordinate as C + (U cos t + V sin t): for U = (r, 0) and
  // V = (0, r) this is the arc end of the plain conversion to the bit.
  return {C.X + (U.X * c + V.X * s), C.Y + (U.Y * c + V.Y * s)};
}

bool TConic::IsCircle() const {
  const double uu = Dot(U, U);
  const double vv = Dot(V, V);
  return uu > 0 && std::fabs(Dot(U, V)) <= 1e-12 * uu &&
         std::fabs(uu - vv) <= 1e-12 * uu;
}

void ConicCurve::Eval(double t, TVec2& point, TVec2& derivative) const {
  const double c = std::cos(t);
  const double s = std::sin(t);
  point = {conic_.C.X + (conic_.U.X * c + conic_.V.X * s),
           conic_.C.Y + (conic_.U.Y * c + conic_.V.Y * s)};
  derivative = {conic_.V.X * c - conic_.U.X * s,
                conic_.V.Y * c - conic_.U.Y * s};
}

void AppendConicArc(const TConic& conic, double t0, double t1, TVec2 end,
                    TPath& path) {
  if (conic.IsCircle()) {
    TPathPiece piece;
    piece.X = end.X;
    piece.Y = end.Y;
    piece.Arc = true;
    piece.CenterX = conic.C.X;
    piece.CenterY = conic.C.Y;
    piece.Clockwise = Cross(conic.U, conic.V) < 0;
    path.Pieces.push_back(piece);
    return;
  }
  // An eighth of a turn at most per start of the fitting.
  const ConicCurve curve(conic);
  const int parts =
      std::max(1, static_cast<int>(std::ceil((t1 - t0) / (kTwoPi / 8) - 1e-9)));
  for (int i = 1; i <= parts; ++i) {
    const double a = t0 + (t1 - t0) * (i - 1) / parts;
    const double b = i == parts ? t1 : t0 + (t1 - t0) * i / parts;
    AppendCurve(curve, a, b, i == parts ? end : conic.At(b), path);
  }
}

}  // namespace kerflow
