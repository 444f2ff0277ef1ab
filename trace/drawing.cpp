#include "trace/drawing.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kerflow {
namespace {

// A rounded pixel coordinate, if it fits an int.
bool ToPixel(double value, int& pixel) {
  const double rounded = std::nearbyint(value);  // half to even
  if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<int>::max()))) {
    return false;
  }
  pixel = static_cast<int>(rounded);
  return true;
}

void ThreeRings(Canvas& canvas, int cx, int cy) {
  canvas.Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
  canvas.Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
  canvas.Ellipse(cx - 1, cy - 1, cx + 1, cy + 1);
}

}  // namespace

TViewFit ComputeViewFit(const TExtents& extents, int width, int height) {
  double min_x = extents.MinX;
  double min_y = extents.MinY;
  double max_x = extents.MaxX;
  double max_y = extents.MaxY;
  if (!extents.Any) {
    min_x = min_y = max_x = max_y = 0.0;
  }
  const double scale_x =
      max_x - min_x > 0.1 ? static_cast<double>(width) / (max_x - min_x) : 1.0;
  const double scale_y =
      max_y - min_y > 0.1 ? static_cast<double>(height) / (max_y - min_y) : 1.0;
  TViewFit fit;
  fit.MinX = min_x;
  fit.MinY = min_y;
  fit.Scale = (scale_x < scale_y ? scale_x : scale_y) * 0.98;
  fit.BaseY = height - 4;
  fit.FromExtents = extents.Any;
  return fit;
}

bool MapPoint(const TViewFit& fit, double x, double y, int& px, int& py) {
  return ToPixel((x - fit.MinX) * fit.Scale, px) &&
         ToPixel(static_cast<double>(fit.BaseY) - (y - fit.MinY) * fit.Scale,
                 py);
}

void DrawOriginMarker(const TViewFit& fit, Canvas& canvas) {
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenColor(clRed);
  int px = 0;
  int py = 0;
  constexpr int kMax = std::numeric_limits<int>::max() - 3;
  constexpr int kMin = std::numeric_limits<int>::min() + 3;
  if (fit.FromExtents && MapPoint(fit, 0.0, 0.0, px, py) && px >= kMin &&
      px <= kMax && py >= kMin && py <= kMax) {
    canvas.MoveTo(px, py);
    ThreeRings(canvas, px, py);
  } else {
    ThreeRings(canvas, 4, fit.BaseY - 4);
  }
}

TDrawOutcome DrawTrace(TTraceFile& trace_file, const TViewFit& fit,
                       bool show_idle, Canvas& canvas, TPreviewFields& fields,
                       Desktop& desktop, const ProgressWindow& progress) {
  TDrawOutcome outcome;
  std::int64_t records = 0;
  const bool positioned = trace_file.StartReadBack(records);
  fields.LineTable.Clear();
  fields.LineTable.Create(static_cast<std::size_t>(records));
  fields.HighlightLine = 0;
  fields.HighlightContour = 0;
  fields.LineTableCount = 0;
  outcome.RecordCount = records;
  if (!positioned) {
    outcome.ReadFailed = true;
    return outcome;
  }
  while (!trace_file.AtEnd()) {
    desktop.ProcessMessages();
    if (progress.AbortTag() > 0) {
      outcome.Aborted = true;
      break;
    }
    const TTraceFile::TRead read = trace_file.ReadNext();
    if (read == TTraceFile::TRead::kEnd) break;
    if (read == TTraceFile::TRead::kFailed) {
      outcome.ReadFailed = true;
      break;
    }
    const TMotionStep& step = trace_file.TraceStep;
    if (step.Speed < 0) continue;  // a dwell: no row, nothing drawn
    // A handler run during the event pump may have replaced the table.
    if (static_cast<std::size_t>(fields.LineTableCount) >=
        fields.LineTable.RowCount()) {
      break;
    }
    ++fields.LineTableCount;
    TLineRow& row =
        fields.LineTable[static_cast<std::size_t>(fields.LineTableCount)];
    row.Contour = step.Contour;
    row.LineNo = step.LineNo;
    const bool working = step.Contour > 0;
    if (!working && !show_idle) continue;  // counted, not drawn
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    // A segment whose pixels fall outside the integer range is counted but
    // not drawn, like a hidden idle move.
    if (!MapPoint(fit, step.StartX, step.StartY, x1, y1) ||
        !MapPoint(fit, step.EndX, step.EndY, x2, y2)) {
      continue;
    }
    // The pen is set for every segment: a handler run during the event pump
    // (the caret highlight) may have left the pen in another colour.
    canvas.SetPenColor(working ? clBlack : clBlue);
    row.X1 = x1;
    row.Y1 = y1;
    row.X2 = x2;
    row.Y2 = y2;
    DrawRow(canvas, row);
  }
  return outcome;
}

}  // namespace kerflow
