// One span of a polyline: a straight cut, or an arc shaped by the bulge of
// its start vertex with the centre written as absolute I and J.
#include <cmath>

#include "convert/dxf_converter.h"

namespace kerflow {
namespace {

// Thresholds held in extended precision: a bulge written as 0.000001 counts
// as straight, 0.999999 takes the general formula, 1.000001 is a semicircle.
constexpr long double kStraightBulge = 0.000001L;
constexpr long double kSemicircleLow = 0.999999L;
constexpr long double kSemicircleHigh = 1.000001L;
constexpr long double kSameTolerance = 0.005L;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void DxfConverter::EmitSpan(const TPolyVertex& start, double end_x,
                            double end_y, bool closing) {
  const double x1 = start.X;
  const double y1 = start.Y;
  const double x2 = end_x;
  const double y2 = end_y;
  const double b = start.Bulge;
  const long double abs_b = std::fabs(static_cast<long double>(b));
  // The span's length as the same-point test measures it.
  const bool too_short = !(static_cast<long double>(std::fabs(x2 - x1)) +
                               static_cast<long double>(std::fabs(y2 - y1)) >
                           kSameTolerance);

  if (abs_b < kStraightBulge) {
    // The idle move to the start is written even when the span is too short
    // to cut.
    writer_.IdleMoveUnlessThere(x1, y1);
    if (!too_short) writer_.WorkLine(x2, y2);
    return;
  }
  if (too_short) return;

  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double c = std::sqrt(dx * dx + dy * dy);
  double xc;
  double yc;
  if (abs_b > kSemicircleLow && abs_b < kSemicircleHigh) {
    xc = (x1 + x2) / 2;
    yc = (y1 + y2) / 2;
    if (!closing) {
      xc = RoundCoord(xc);
      yc = RoundCoord(yc);
    }
  } else {
    const double ab = std::fabs(b);
    double theta = 4 * std::atan(ab);
    if (ab > 1) theta = kTwoPi - theta;
    const double radius = std::fabs((c / 2) / std::sin(theta / 2));
    const double d = radius * std::cos(theta / 2);
    const bool right =
        b > 1 || (b < 0 && static_cast<long double>(ab) < kSemicircleLow);
    const double h = right ? -d : d;
    const double ux = dx / c;
    const double uy = dy / c;
    xc = RoundCoord(x1 + (c / 2) * ux - h * uy);
    yc = RoundCoord(y1 + (c / 2) * uy + h * ux);
  }
  Computed(xc);
  Computed(yc);
  writer_.IdleMoveUnlessThere(x1, y1);
  writer_.WorkArc(x2, y2, xc, yc, b < 0);
}

}  // namespace kerflow
