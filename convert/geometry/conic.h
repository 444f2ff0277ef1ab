// Circles, arcs and ellipses as the plane sees them: C + U cos t + V sin t.
// A circle under a similarity stays a circle and is cut as one arc block;
// anything else is fitted.
#pragma once

#include "convert/geometry/curve_fit.h"
#include "convert/geometry/path.h"
#include "convert/geometry/vec.h"

namespace kerflow {

struct TConic {
  TVec2 C;  // centre
  TVec2 U;  // the point at t = 0, from the centre
  TVec2 V;  // the point at t = pi/2, from the centre

  TVec2 At(double t) const;
  // U and V square and of one length: a circle.
  bool IsCircle() const;
};

class ConicCurve final : public PlaneCurve {
 public:
  explicit ConicCurve(const TConic& conic) : conic_(conic) {}
  void Eval(double t, TVec2& point, TVec2& derivative) const override;

 private:
  TConic conic_;
};

// Appends the conic from t0 to t1 (t0 < t1) to a path that stands at its
// point at t0; the last piece ends at `end`, the point at t1 as the caller
// computed it (a full turn ends where it started). A circle is one arc
// piece, clockwise when U and V turn that way.
void AppendConicArc(const TConic& conic, double t0, double t1, TVec2 end,
                    TPath& path);

}  // namespace kerflow
