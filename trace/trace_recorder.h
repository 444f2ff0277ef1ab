// The motion sink of a trace run: every move becomes trace records, and the
// extents and the run time listen to the same moves.
#pragma once

#include <cstdint>

#include "trace/extents_time.h"
#include "trace/interpreter.h"
#include "trace/motion_step.h"

namespace kerflow {

class TTraceRecorder final : public TMotionSink {
 public:
  // `show_idle` is the "Холостой ход" check box; `work_speed` the working
  // speed in mm/min. Both take part in deciding which moves are measured.
  TTraceRecorder(TRecordSink& sink, bool show_idle, double work_speed)
      : sink_(sink), show_idle_(show_idle), work_speed_(work_speed) {}

  bool StraightMove(const TMoveInfo& info, double x0, double y0, double x1,
                    double y1) override;
  bool Dwell(const TMoveInfo& info, std::int32_t p) override;
  int ArcMove(const TMoveInfo& info, int motion, double radius, double x0,
              double y0, double x1, double y1, double cx, double cy) override;

  const TExtents& Extents() const { return extents_; }
  double RunTime() const { return run_time_; }

  // A move widens the extents when the jet is on, or when idle moves are
  // shown. Before the program's first jet word nothing tells a cut from a
  // traverse but the feed, so a move at the working speed counts too.
  bool Measured(const TMoveInfo& info) const;

 private:
  TRecordSink& sink_;
  bool show_idle_;
  double work_speed_;
  TExtents extents_;
  double run_time_ = 0.0;  // seconds
};

}  // namespace kerflow
