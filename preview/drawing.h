// The drawing of a trace: the view fit of the part's extents into the
// drawing area, the origin marker, and every segment of the trace file read
// back, drawn and entered into the line table.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "preview/preview_fields.h"
#include "trace/extents_time.h"
#include "trace/trace_file.h"

namespace kerflow {

// World millimetres to drawing pixels, one per run.
struct TViewFit {
  double MinX = 0.0;
  double MinY = 0.0;
  double Scale = 0.98;  // pixels per mm
  int BaseY = 0;        // pixel row of MinY: 4 pixels above the bottom
  // A point entered the extents. Without one the extents stay at 1e21 and
  // -1e21 and the origin's pixel lies out of reach: the marker takes the
  // corner, while the segments are drawn relative to the origin.
  bool FromExtents = true;
};

// Fits the extents into a width x height area, 2 % left free at the right
// or the top. Extents that took no point in fit as the origin alone, so that
// every segment still maps near the drawing area.
TViewFit ComputeViewFit(const TExtents& extents, int width, int height);

// Maps a world point to its pixel (coordinates rounded half to even). False
// when the pixel lies outside the integer range.
bool MapPoint(const TViewFit& fit, double x, double y, int& px, int& py);

// Clears the drawing and marks the origin with three red rings, or marks
// the lower-left corner when the origin's pixel cannot be reached (also
// when no point entered the extents).
void DrawOriginMarker(const TViewFit& fit, Canvas& canvas);
// The marker's three rings about (cx, cy), in the pen's colour.
void DrawOriginRings(Canvas& canvas, int cx, int cy);

struct TDrawOutcome {
  bool ReadFailed = false;  // the read-back stopped on a failed read
  bool Aborted = false;     // the abort request stopped it
  std::int64_t RecordCount = 0;
};

// Reads the trace file back from its first record, draws each segment
// (working segments black, idle ones blue and only when `show_idle`) and
// fills the line table, which is created once at its final size. Dwell
// records get no row. Pending events are processed once per record, and the
// abort request of `progress` stops the loop.
TDrawOutcome DrawTrace(TTraceFile& trace_file, const TViewFit& fit,
                       bool show_idle, Canvas& canvas, TPreviewFields& fields,
                       Desktop& desktop, const ProgressWindow& progress);

}  // namespace kerflow
