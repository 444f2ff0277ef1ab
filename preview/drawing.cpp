#include "preview/drawing.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kerflow {
namespace {

// The nearest whole number, an exact half going to the even neighbour, as
// nearbyint gives it in the default rounding mode: adding and taking away
// 2^52 leaves no fraction bit, so the addition rounds. Without fast-math the
// compiler keeps both steps. Larger magnitudes (and NaN) are whole already.
double RoundHalfEven(double value) {
  constexpr double kTwo52 = 4503599627370496.0;
  if (!(value > -kTwo52 && value < kTwo52)) return value;
  if (value >= 0) {
    const double shifted = value + kTwo52;
    return shifted - kTwo52;
  }
  const double shifted = value - kTwo52;
  return shifted + kTwo52;
}

// A rounded pixel coordinate, if it fits an int.
bool ToPixel(double value, int& pixel) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<int>::max()))) {
    return false;
  }
  pixel = static_cast<int>(rounded);
  return true;
}

// What the drawing takes from a record, read where the record lies.
struct TRecordFields {
  std::int32_t Contour;
  std::int32_t LineNo;
  double StartX;
  double StartY;
  double EndX;
  double EndY;
  double Speed;
};

TRecordFields FieldsOf(const unsigned char* record) {
  TRecordFields f;
  std::memcpy(&f.Contour, record + offsetof(TMotionStep, Contour), 4);
  std::memcpy(&f.LineNo, record + offsetof(TMotionStep, LineNo), 4);
  std::memcpy(&f.StartX, record + offsetof(TMotionStep, StartX), 8);
  std::memcpy(&f.StartY, record + offsetof(TMotionStep, StartY), 8);
  std::memcpy(&f.EndX, record + offsetof(TMotionStep, EndX), 8);
  std::memcpy(&f.EndY, record + offsetof(TMotionStep, EndY), 8);
  std::memcpy(&f.Speed, record + offsetof(TMotionStep, Speed), 8);
  return f;
}

}  // namespace

void DrawOriginRings(Canvas& canvas, int cx, int cy) {
  canvas.Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
  canvas.Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
  canvas.Ellipse(cx - 1, cy - 1, cx + 1, cy + 1);
}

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
    DrawOriginRings(canvas, px, py);
  } else {
    DrawOriginRings(canvas, 4, fit.BaseY - 4);
  }
}

TDrawOutcome DrawTrace(TTraceFile& trace_file, const TViewFit& fit,
                       bool show_idle, Canvas& canvas, TPreviewFields& fields,
                       Desktop& desktop, const ProgressWindow& progress) {
  TDrawOutcome outcome;
  std::int64_t records = 0;
  const bool positioned = trace_file.StartReadBack(records);
  fields.LineTable.Clear();
  fields.LeadRows.clear();
  // Dwells get no row: the rows after the last one written stay as they
  // come, zero pages never touched.
  const std::int64_t dwells = trace_file.AppendedDwellCount();
  fields.LineTable.Create(
      static_cast<std::size_t>(records),
      static_cast<std::size_t>(records > dwells ? records - dwells : 0));
  fields.HighlightLine = 0;
  fields.HighlightContour = 0;
  fields.LineTableCount = 0;
  outcome.RecordCount = records;
  if (!positioned) {
    outcome.ReadFailed = true;
    return outcome;
  }
  // The last end point mapped, and its pixel.
  bool have_last = false;
  double last_x = 0.0;
  double last_y = 0.0;
  bool last_mapped = false;
  int last_px = 0;
  int last_py = 0;
  while (!trace_file.AtEnd()) {
    desktop.ProcessMessages();
    if (progress.AbortTag() > 0) {
      outcome.Aborted = true;
      break;
    }
    const TTraceFile::TRead read = trace_file.ReadNextInPlace();
    if (read == TTraceFile::TRead::kEnd) break;
    if (read == TTraceFile::TRead::kFailed) {
      outcome.ReadFailed = true;
      break;
    }
    const TRecordFields step = FieldsOf(trace_file.LastRecordRead());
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
    // A segment mostly starts where the one before it ended: its pixel is
    // known then. Equal coordinates map to equal pixels (+0 and -0 both
    // round to pixel 0 from the same offset).
    int x1 = 0;
    int y1 = 0;
    bool start_mapped;
    if (have_last && step.StartX == last_x && step.StartY == last_y) {
      start_mapped = last_mapped;
      x1 = last_px;
      y1 = last_py;
    } else {
      start_mapped = MapPoint(fit, step.StartX, step.StartY, x1, y1);
    }
    int x2 = 0;
    int y2 = 0;
    const bool end_mapped = MapPoint(fit, step.EndX, step.EndY, x2, y2);
    have_last = true;
    last_x = step.EndX;
    last_y = step.EndY;
    last_mapped = end_mapped;
    last_px = x2;
    last_py = y2;
    // A segment whose pixels fall outside the integer range is counted but
    // not drawn, like a hidden idle move.
    if (!start_mapped || !end_mapped) continue;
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
