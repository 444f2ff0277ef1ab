// A record sink that hands every record to the trace file and, when one is
// given, to a second sink that keeps a copy (the window's zoomable preview
// keeps the segments in memory this way, so a zoomed view never reads the
// trace file or interprets the program again).
#pragma once

#include "trace/motion_step.h"

namespace kerflow {

class TRecordTee final : public TRecordSink {
 public:
  // `copy` may be null.
  TRecordTee(TRecordSink& file, TRecordSink* copy) : file_(file), copy_(copy) {}
  bool Append(const TMotionStep& step) override {
    if (!file_.Append(step)) return false;
    return !copy_ || copy_->Append(step);
  }
  void BeginArc(const TArcShape& arc) override {
    file_.BeginArc(arc);
    if (copy_) copy_->BeginArc(arc);
  }
  bool AppendChord(const TMotionStep& step) override {
    if (!file_.AppendChord(step)) return false;
    return !copy_ || copy_->AppendChord(step);
  }

 private:
  TRecordSink& file_;
  TRecordSink* copy_;
};

}  // namespace kerflow
