// Curves without an exact arc form (ellipses, splines, circles seen at a
// slant) written as arcs and straight pieces: biarcs matched to the
// curve's points and tangents, halved until they lie close enough.
#pragma once

#include "convert/geometry/path.h"
#include "convert/geometry/vec.h"

namespace kerflow {

// Every point of the pieces lies within this distance of the true curve
// (mm), the sagitta the preview's chords keep too.
inline constexpr double kCurveTolerance = 0.02;

// A plane curve given by its parameter.
class PlaneCurve {
 public:
  virtual ~PlaneCurve() = default;
  // The point at t and the derivative there.
  virtual void Eval(double t, TVec2& point, TVec2& derivative) const = 0;
  // How many polynomial pieces the curve has between t0 and t1, and where
  // to halve it there: a curve of several pieces is sampled in each.
  virtual int PiecesBetween(double, double) const { return 1; }
  virtual double SplitBetween(double t0, double t1) const {
    return t0 + (t1 - t0) / 2;
  }
};

// Thrown by AppendCurve for a curve that no reasonable number of biarcs
// follows within the tolerance: it is refused rather than cut off.
// `TooFar` when its points lie so far out that a double cannot place them
// to the tolerance.
struct TCurveNotFitted {
  bool TooFar = false;
};

// Appends pieces that follow the curve from t0 to t1 (t0 < t1). They start
// where the path stands now (the curve's point at t0) and the last one ends
// at `end` exactly, which is the curve's point at t1 or a point a rounding
// error from it.
void AppendCurve(const PlaneCurve& curve, double t0, double t1, TVec2 end,
                 TPath& path);

// Where the path stands: the end of its last piece, or its start.
TVec2 PathEnd(const TPath& path);

}  // namespace kerflow
