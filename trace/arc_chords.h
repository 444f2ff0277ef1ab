// Arc subdivision: a circular move becomes a chain of chords whose
// deviation from the true arc is about 0.02 mm, one trace record each. The
// part's extents take in the true arc, not its chords.
#pragma once

#include <cstdint>

#include "trace/extents_time.h"
#include "trace/motion_step.h"

namespace kerflow {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kThreeHalfPi = 4.71238898038469;

// A sweep this long is walked in at most this many chords: an arc of a few
// thousand kilometres' radius (a mistyped centre) must not write records
// for hours.
inline constexpr std::int64_t kMaxChordsPerArc = 1000000;

// Direction of the vector (x, y) in [0, 2*pi), counter-clockwise from +X,
// with a dead band of 0.001 around the axes.
double VectorAngle(double x, double y);

// The chord whose sagitta is 0.02 mm on a circle of `radius`, rounded to
// whole millimetres (half to even).
double ChordLength(double radius);

// The angle travelled from `a0` to `a1` in the arc's own direction (motion
// 2 clockwise, 3 counter-clockwise), in (0, 2*pi]; start and end at one
// angle make a full circle.
double ArcSweep(int motion, double a0, double a1);

// Takes in what the arc from the start to the end point around the centre
// covers: its start point, its end point, and each point of its circle
// (of `radius`, measured at the end point) at 0, 90, 180 and 270 degrees
// that its sweep passes, exactly the centre plus or minus the radius.
void TakeInArc(TExtents& extents, int motion, double radius, double StartX,
               double StartY, double EndX, double EndY, double CentreX,
               double CentreY);

// What one arc shares with the run that traces it.
struct TArcRun {
  TRecordSink& Sink;
  double& RunTime;      // seconds
  double Radius = 0.0;  // measured at the arc's end point
  int Motion = 3;       // 2 = clockwise, 3 = counter-clockwise
  double Feed = 0.0;    // mm/min
  std::int32_t BlockNumber = 0;
  std::int32_t Jet = -1;
  std::int32_t Contour = 0;  // the counter, whatever the jet
  std::int32_t LineNo = 0;
};

// Writes the chords of the arc from the start to the end point around the
// centre. Returns the number of chords (at least 1; also 1 when nothing had
// to be written), or 0 when a record could not be written.
int WriteArc(TArcRun& run, double StartX, double StartY, double EndX,
             double EndY, double CentreX, double CentreY);

}  // namespace kerflow
