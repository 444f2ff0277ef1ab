// One span of a polyline: a straight cut, or an arc shaped by the bulge of
// its start vertex with the centre written as absolute I and J.
#include <cmath>

#include "convert/dxf_converter.h"
#include "convert/geometry/bulge.h"
#include "convert/program_writer.h"

namespace kerflow {

void DxfConverter::EmitSpan(const TPolyVertex& start, double end_x,
                            double end_y, bool closing) {
  const double x1 = start.X;
  const double y1 = start.Y;
  const double x2 = end_x;
  const double y2 = end_y;
  const double b = start.Bulge;
  // The span's length as the same-point test measures it.
  const bool too_short = !(static_cast<long double>(std::fabs(x2 - x1)) +
                               static_cast<long double>(std::fabs(y2 - y1)) >
                           kSameTolerance);

  if (BulgeIsStraight(b)) {
    // The idle move to the start is written even when the span is too short
    // to cut.
    writer_.IdleMoveUnlessThere(x1, y1);
    if (!too_short) writer_.WorkLine(x2, y2);
    return;
  }
  if (too_short) return;

  const TVec2 centre = BulgeArcCentre({x1, y1}, {x2, y2}, b);
  double xc = centre.X;
  double yc = centre.Y;
  // A semicircle's centre stays unrounded on the closing span.
  if (!BulgeIsSemicircle(b) || !closing) {
    xc = Grid(xc);
    yc = Grid(yc);
  }
  Computed(xc);
  Computed(yc);
  writer_.IdleMoveUnlessThere(x1, y1);
  writer_.WorkArc(x2, y2, xc, yc, b < 0);
}

}  // namespace kerflow
