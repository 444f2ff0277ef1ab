#include "preview/selection_highlight.h"

#include "preview/table_scan.h"

namespace kerflow {

using edit_scan::DrawRun;
using edit_scan::kSuperseded;
using edit_scan::LiveRowCount;
using edit_scan::NormalColor;

namespace {

// Paints every row in its own normal colour, the drawing hidden meanwhile,
// and then forgets the picked contour. The contour stays named until it is
// painted away, so that a caret move handled during a pump still sees that
// red rows are left and repaints them itself. Returns false when another
// handler took over during a pump.
bool RepaintAllNormal(Desktop& desktop, Canvas& canvas,
                      TPreviewFields& fields) {
  const std::int32_t line_at_start = fields.HighlightLine;
  const std::int32_t contour_at_start = fields.HighlightContour;
  edit_scan::HiddenDrawing hidden(canvas);
  for (std::int64_t i = 1;; ++i) {
    desktop.ProcessMessages();
    if (fields.HighlightContour != contour_at_start ||
        fields.HighlightLine != line_at_start) {
      return false;
    }
    if (i > LiveRowCount(fields)) break;
    const TLineRow& row = fields.LineTable[static_cast<std::size_t>(i)];
    canvas.SetPenColor(NormalColor(fields, i));
    DrawRow(canvas, row);
  }
  fields.HighlightContour = 0;
  return true;
}

}  // namespace

void HighlightCaretLine(std::int64_t caret_line_index, Desktop& desktop,
                        Canvas& canvas, TPreviewFields& fields,
                        const TLineTableIndex* index) {
  if (fields.FollowSelection == 0) return;
  // The caret line counts from 1, as LineNo does; it must not lie beyond
  // the filled rows (rows, not program lines).
  if (fields.TraceDrawn == 0 || caret_line_index >= fields.LineTableCount) {
    return;
  }
  if (caret_line_index < 0) return;  // no line holds the caret
  const auto new_line = static_cast<std::int32_t>(caret_line_index + 1);

  if (fields.HighlightContour > 0) {
    if (!RepaintAllNormal(desktop, canvas, fields)) return;
  }

  if (fields.HighlightLine > 0) {
    const std::int32_t old_line = fields.HighlightLine;
    auto still_ours = [&] { return fields.HighlightLine == old_line; };
    const std::int64_t first = edit_scan::FindFirstRowOfLine(
        desktop, fields, old_line, still_ours, index);
    if (first == kSuperseded) return;
    if (first > 0) {
      const TColor color = NormalColor(fields, first);
      if (!DrawRun(desktop, canvas, fields, first, &TLineRow::LineNo, old_line,
                   color, still_ours)) {
        return;
      }
    }
  }

  fields.HighlightLine = new_line;
  auto still_ours = [&] { return fields.HighlightLine == new_line; };
  const std::int64_t first = edit_scan::FindFirstRowOfLine(
      desktop, fields, new_line, still_ours, index);
  if (first > 0) {
    DrawRun(desktop, canvas, fields, first, &TLineRow::LineNo, new_line, clRed,
            still_ours);
  }
}

}  // namespace kerflow
