/*
 * Turns each interpreted move into motion-step records in the record sink, widens the extents for
 * measured moves, and adds the move's duration to the run time. Straight moves and dwells build
 * their records here, while arcs are handed to WriteArc together with the sink and the run time. A
 * failed append returns before the time is added.
 */
#include "trace/trace_recorder.h"

#include <cmath>

#include "trace/arc_chords.h"

namespace kerflow {

bool TTraceRecorder::Measured(const TMoveInfo& info) const {
  if (show_idle_ || info.Jet == 1) return true;
  // The feed must be within 1 mm/min of the working speed, and this test applies only until a jet
  // word is seen; for example, 1999.5 against 2000 counts.
  return !info.JetWordSeen && std::fabs(info.Feed - work_speed_) < 1;
}

bool TTraceRecorder::StraightMove(const TMoveInfo& info, double x0, double y0,
                                  double x1, double y1) {
  if (Measured(info)) {
    extents_.TakeIn(x0, y0);
    extents_.TakeIn(x1, y1);
  }
  TMotionStep step;
  step.BlockNumber = info.BlockNumber;
  step.Jet = static_cast<std::int8_t>(info.Jet);
  // Idle moves get contour 0.
  step.Contour = info.Jet == 1 ? info.Contour : 0;
  step.LineNo = info.LineNo;
  step.StartX = x0;
  step.StartY = y0;
  step.EndX = x1;
  step.EndY = y1;
  // The feed is in mm/min and the record holds mm/s, so 1200 becomes 20, the same at start, middle
  // and end.
  const double speed = info.Feed / 60;
  step.StartSpeed = speed;
  step.Speed = speed;
  step.EndSpeed = speed;
  if (!sink_.Append(step)) return false;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  run_time_ += TravelSeconds(std::sqrt(dx * dx + dy * dy), info.Feed);
  return true;
}

bool TTraceRecorder::Dwell(const TMoveInfo& info, std::int32_t p) {
  if (p > 0) {
    TMotionStep step;
    step.BlockNumber = info.BlockNumber;
    step.Jet = static_cast<std::int8_t>(info.Jet);
    step.Contour = info.Contour;
    step.LineNo = info.LineNo;
    // A dwell record is marked by a negative speed that holds p, taken as milliseconds; 500 adds
    // 0.5 s. A p of zero writes no record.
    step.Speed = -static_cast<double>(p);
    if (!sink_.Append(step)) return false;
  }
  run_time_ += static_cast<double>(p) / 1000;
  return true;
}

int TTraceRecorder::ArcMove(const TMoveInfo& info, int motion, double radius,
                            double x0, double y0, double x1, double y1,
                            double cx, double cy) {
  if (Measured(info)) {
    TakeInArc(extents_, motion, radius, x0, y0, x1, y1, cx, cy);
  }
  TArcRun run{sink_, run_time_};
  run.Radius = radius;
  run.Motion = motion;
  run.Feed = info.Feed;
  run.BlockNumber = info.BlockNumber;
  run.Jet = info.Jet;
  run.Contour = info.Contour;
  run.LineNo = info.LineNo;
  return WriteArc(run, x0, y0, x1, y1, cx, cy);
}

}  // namespace kerflow
