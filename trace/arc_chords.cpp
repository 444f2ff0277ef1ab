/*
 * Turns a circular move into a chain of chords and finds the bounding points of the true arc.
 * VectorAngle gives the start and end directions around the centre, and ArcSweep gives the angle
 * travelled between them in the arc's direction. TakeInArc and WriteArc both build on that pair.
 * WriteArc divides the arc length by ChordLength to choose a chord count, announces the arc's
 * shape to the sink, then writes each chord through WriteChord, which adds that chord's travel
 * time to the run.
 */
#include "trace/arc_chords.h"

#include <cmath>

namespace kerflow {

double VectorAngle(double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  if (r <= 0.001) return 0.0;
  if (std::fabs(x) <= 0.001) return y > 0 ? kHalfPi : kThreeHalfPi;
  if (std::fabs(y) <= 0.001) return x >= 0 ? 0.0 : kPi;
  // atan of the absolute ratio gives the reference angle in [0, pi/2), and the signs pick the
  // quadrant: for (-1, -1), a = pi/4 and the result is pi + pi/4.
  const double a = std::atan(std::fabs(y) / std::fabs(x));
  if (x > 0 && y > 0) return a;
  if (x < 0 && y > 0) return kPi - a;
  if (x < 0 && y < 0) return kPi + a;
  // The only case left is x > 0 with y < 0, the fourth quadrant.
  return kTwoPi - a;
}

double ChordLength(double radius) {
  // Half the chord is sqrt(r² - (r - 0.02)²). For r = 10 that is sqrt(0.3996) = 0.632, so the
  // chord is 1.26 and rounds to 1. For r = 1 the chord is 0.398 and rounds to 0.
  return std::nearbyint(
      2 * std::sqrt(radius * radius - (radius - 0.02) * (radius - 0.02)));
}

double ArcSweep(int motion, double a0, double a1) {
  if (std::fabs(a0 - a1) < 1e-5) return kTwoPi;
  // For motion 3 with a0 = 3pi/2 and a1 = pi/2, the raw value is -pi, and wrapping it gives pi.
  double sweep = motion == 3 ? a1 - a0 : a0 - a1;
  if (sweep < 0) sweep += kTwoPi;
  return sweep;
}

void TakeInArc(TExtents& extents, int motion, double radius, double StartX,
               double StartY, double EndX, double EndY, double CentreX,
               double CentreY) {
  extents.TakeIn(StartX, StartY);
  extents.TakeIn(EndX, EndY);
  // An infinite or NaN radius leaves only the two end points taken in.
  if (!std::isfinite(radius)) return;
  const double a0 = VectorAngle(StartX - CentreX, StartY - CentreY);
  const double a1 = VectorAngle(EndX - CentreX, EndY - CentreY);
  const double sweep = ArcSweep(motion, a0, a1);
  const struct {
    double angle, x, y;
  } quadrants[] = {{0.0, CentreX + radius, CentreY},
                   {kHalfPi, CentreX, CentreY + radius},
                   {kPi, CentreX - radius, CentreY},
                   {kThreeHalfPi, CentreX, CentreY - radius}};
  for (const auto& q : quadrants) {
    // How far the arc travels from its start to this angle, in its own
    // direction; an angle at either end counts as passed.
    double travel = motion == 3 ? q.angle - a0 : a0 - q.angle;
    if (travel < 0) travel += kTwoPi;
    if (travel <= sweep) extents.TakeIn(q.x, q.y);
  }
}

namespace {

// Feed is in mm/min and speeds are per second, so all three speeds are Feed / 60. The chord's time
// is added only after the sink has accepted its record.
bool WriteChord(TArcRun& run, double x0, double y0, double x1, double y1) {
  TMotionStep step;
  step.BlockNumber = run.BlockNumber;
  step.Contour = run.Contour;
  step.LineNo = run.LineNo;
  step.Jet = static_cast<std::int8_t>(run.Jet);
  step.StartX = x0;
  step.StartY = y0;
  step.EndX = x1;
  step.EndY = y1;
  const double speed = run.Feed / 60;
  step.StartSpeed = speed;
  step.Speed = speed;
  step.EndSpeed = speed;
  if (!run.Sink.AppendChord(step)) return false;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  run.RunTime += TravelSeconds(std::sqrt(dx * dx + dy * dy), run.Feed);
  return true;
}

}  // namespace

int WriteArc(TArcRun& run, double StartX, double StartY, double EndX,
             double EndY, double CentreX, double CentreY) {
  const double R = run.Radius;
  // A NaN radius fails this test, so the call returns 1 with nothing written.
  if (!(R >= 0.02)) return 1;  // too small to draw (or not a number)
  const double a0 = VectorAngle(StartX - CentreX, StartY - CentreY);
  const double a1 = VectorAngle(EndX - CentreX, EndY - CentreY);
  const double sweep = ArcSweep(run.Motion, a0, a1);
  // For R = 10 and sweep pi/2, L = 15.708 and c = 1, which gives 16 chords.
  const double L = std::fabs(sweep * R);
  const double c = ChordLength(R);
  std::int64_t n = 0;
  // Small radii round the chord to 0, so n stays 0 and is raised to 1: a single chord from the
  // start to the end point.
  if (c > 0.01) {
    const double count = std::nearbyint(L / c);
    // This test also catches NaN, because the comparison is false. A finite count that is too
    // large is capped at the maximum; an infinite or NaN count falls back to one chord.
    if (!(count < static_cast<double>(kMaxChordsPerArc))) {
      n = std::isfinite(count) ? kMaxChordsPerArc : 1;
    } else {
      n = static_cast<std::int64_t>(count);
    }
  }
  if (n < 1) n = 1;

  // The sweep is negated for clockwise arcs, so the shape carries a signed sweep.
  run.Sink.BeginArc(
      TArcShape{CentreX, CentreY, R, a0, run.Motion == 2 ? -sweep : sweep, n});
  if (n == 1) {
    return WriteChord(run, StartX, StartY, EndX, EndY) ? 1 : 0;
  }
  double step = sweep / static_cast<double>(n);
  if (run.Motion == 2) step = -step;  // clockwise: towards smaller angles
  double x = StartX;
  double y = StartY;
  // Only the n - 1 inner points are computed. The last chord ends exactly at the given end point,
  // so rounding in cos and sin never moves the arc's end.
  for (std::int64_t k = 1; k <= n - 1; ++k) {
    const double angle = a0 + static_cast<double>(k) * step;
    double dx = R * std::cos(angle);
    double dy = R * std::sin(angle);
    // Clamps any rounding overshoot beyond the radius.
    if (std::fabs(dx) > R) dx = dx > 0 ? R : -R;
    if (std::fabs(dy) > R) dy = dy > 0 ? R : -R;
    const double px = CentreX + dx;
    const double py = CentreY + dy;
    // A failed chord stops the arc at once. RunTime keeps the time of the chords already written.
    if (!WriteChord(run, x, y, px, py)) return 0;
    x = px;
    y = py;
  }
  if (!WriteChord(run, x, y, EndX, EndY)) return 0;
  return static_cast<int>(n);
}

}  // namespace kerflow
