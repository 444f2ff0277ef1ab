// The scans over the line table that the highlight, the picking and the
// marks share. Every scan processes pending window events before each row,
// so a handler run meanwhile may have replaced the table, moved a highlight
// or started a new trace. Hence the two rules every loop here keeps:
//  - the bounds are read again after each pump, from the live count and the
//    live table, and no row reference is held across a pump;
//  - a pass whose highlight was taken over by a newer handler (the field it
//    works for no longer holds its value) stops at once, so an older pass
//    never paints over what a newer one drew.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/desktop.h"
#include "preview/lead_rows.h"
#include "preview/line_table_index.h"
#include "preview/preview_fields.h"
#include "trace/line_table.h"

namespace kerflow::edit_scan {

// Rows a scan may read now: the filled rows, never more than the table has.
inline std::int64_t LiveRowCount(const TPreviewFields& fields) {
  const std::int64_t filled = fields.LineTableCount;
  const auto rows = static_cast<std::int64_t>(fields.LineTable.RowCount());
  return filled < rows ? filled : rows;
}

// The colour row `i` of the live table is drawn in when it is not
// highlighted, a lead in its own colour.
inline TColor NormalColor(const TPreviewFields& fields, std::int64_t i) {
  const auto at = static_cast<std::size_t>(i);
  const bool lead = at < fields.LeadRows.size() && fields.LeadRows[at];
  return NormalRowColor(fields.LineTable[at], lead);
}

// The outcome of a search: the row found, none, or the pass was taken over.
inline constexpr std::int64_t kNotFound = 0;
inline constexpr std::int64_t kSuperseded = -1;

using TColumn = std::int32_t TLineRow::*;

// Searches rows 1.. for the first row whose `column` equals `value`.
template <class StillOurs>
std::int64_t FindFirstRow(Desktop& desktop, const TPreviewFields& fields,
                          TColumn column, std::int32_t value,
                          StillOurs&& still_ours) {
  for (std::int64_t i = 1;; ++i) {
    desktop.ProcessMessages();
    if (!still_ours()) return kSuperseded;
    if (i > LiveRowCount(fields)) return kNotFound;
    if (fields.LineTable[static_cast<std::size_t>(i)].*column == value) {
      return i;
    }
  }
}

// The same for the first row of program line `line`, found by halving when
// `index` (may be null) answers for the table: one pump instead of one per
// row, and the same row.
template <class StillOurs>
std::int64_t FindFirstRowOfLine(Desktop& desktop, const TPreviewFields& fields,
                                std::int32_t line, StillOurs&& still_ours,
                                const TLineTableIndex* index) {
  if (index && index->Fits(fields) && index->LinesSorted()) {
    desktop.ProcessMessages();
    if (!still_ours()) return kSuperseded;
    // A trace run during the pump made a new table: row by row then.
    if (index->Fits(fields))
      return index->FirstRowOfLine(fields.LineTable, line);
  }
  return FindFirstRow(desktop, fields, &TLineRow::LineNo, line, still_ours);
}

// Draws the run of rows from `first` on whose `column` equals `value`, in
// `color`. Returns false when the pass was taken over.
template <class StillOurs>
bool DrawRun(Desktop& desktop, Canvas& canvas, const TPreviewFields& fields,
             std::int64_t first, TColumn column, std::int32_t value,
             TColor color, StillOurs&& still_ours) {
  for (std::int64_t i = first;; ++i) {
    desktop.ProcessMessages();
    if (!still_ours()) return false;
    if (i > LiveRowCount(fields)) return true;
    const TLineRow& row = fields.LineTable[static_cast<std::size_t>(i)];
    if (row.*column != value) return true;
    // A handler run during the pump may have left the pen in its colour.
    canvas.SetPenColor(color);
    DrawRow(canvas, row);
  }
}

// Hides the drawing for the lifetime of the object and shows it again
// however the pass ends.
class HiddenDrawing {
 public:
  explicit HiddenDrawing(Canvas& canvas) : canvas_(canvas) { canvas_.Hide(); }
  ~HiddenDrawing() { canvas_.Show(); }
  HiddenDrawing(const HiddenDrawing&) = delete;
  HiddenDrawing& operator=(const HiddenDrawing&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace kerflow::edit_scan
