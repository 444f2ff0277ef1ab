// Splines: NURBS curves of any degree, rational or not, with their knot
// vectors, and the cubic that CAD programs draw through fit points.
#pragma once

#include <vector>

#include "convert/geometry/path.h"
#include "convert/geometry/vec.h"

namespace kerflow {

inline constexpr int kMaxSplineDegree = 31;

// A NURBS curve in the plane. Knots: control points + degree + 1 values,
// never decreasing; weights: one per control point, or none for all 1.
struct TNurbs {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<TVec2> Points;
  std::vector<double> Weights;
};

// Repairs what a drawing may get wrong: a knot vector of the wrong length
// or order is replaced by a clamped uniform one, weights that do not fit
// are dropped. False when no curve can be made (too few points, a degree
// below 1 or above kMaxSplineDegree).
//
// A `periodic` curve is a closed loop whatever knot vector it carries: one
// whose curve, as given, does not end where it starts is made the periodic
// curve over its control points taken round, with the spans of its knots
// when it gives the n + 1 knots of one period, and uniform spans otherwise.
bool MakeUsable(TNurbs& nurbs, bool periodic = false);

// The point and derivative at t, t inside the knot span [Knots[span],
// Knots[span + 1]] (Degree <= span < Points.size()).
void EvalNurbs(const TNurbs& nurbs, int span, double t, TVec2& point,
               TVec2& derivative);

// The homogeneous point (w x, w y, w) at t in the span.
void HomogeneousPoint(const TNurbs& nurbs, int span, double t, double out[3]);

// Appends the whole curve, span by span, to a path that stands at its
// start (Knots[Degree]). `closed` ends it exactly at its start when it
// nearly does.
void AppendNurbs(const TNurbs& nurbs, bool closed, TPath& path);
// The curve's point at the start of its domain.
TVec2 NurbsStart(const TNurbs& nurbs);

// A spline given by fit points only: the cubic through them with the
// parameter proportional to the chord lengths, C2 at the fit points, and
// end derivatives along the given tangents (or, without them, estimated
// from five points at each end), as long as the whole chord polygon.
// In space: the caller places the pieces. Each piece runs over [0, 1].
struct THermitePiece {
  TVec3 P0, P1;  // the ends
  TVec3 D0, D1;  // the derivatives there, per unit of the piece's parameter
};
std::vector<THermitePiece> FitPointCubic(const std::vector<TVec3>& points,
                                         const TVec3* start_tangent,
                                         const TVec3* end_tangent);

// A Hermite piece in the plane, as a curve over [0, 1].
struct TPlaneHermite {
  TVec2 P0, P1, D0, D1;
};
void EvalHermite(const TPlaneHermite& h, double t, TVec2& point,
                 TVec2& derivative);
// Appends the piece to a path that stands at its start; it ends at P1.
void AppendHermite(const TPlaneHermite& h, TPath& path);

}  // namespace kerflow
