// The main window's fields that the drawing, the highlight, the picking and
// the marks share: state of its own, owned by the window (or the
// command-line tool, or a test) and lent to each call of the core.
#pragma once

#include <cstdint>
#include <vector>

#include "trace/line_table.h"

namespace kerflow {

struct TPreviewFields {
  TPreviewFields() = default;
  // One set per window: a copy would be a second preview that nothing
  // draws.
  TPreviewFields(const TPreviewFields&) = delete;
  TPreviewFields& operator=(const TPreviewFields&) = delete;

  TLineTable LineTable;
  std::int32_t LineTableCount = 0;    // rows filled in LineTable
  std::int32_t TraceDrawn = 0;        // 1 once a trace has been drawn
  std::int32_t HighlightLine = 0;     // program line drawn red, 0 = none
  std::int32_t HighlightContour = 0;  // contour drawn red, 0 = none
  std::int32_t FollowSelection = 0;   // 1 = caret moves are followed
  // By row, the rows drawn as leads (preview/lead_rows.h); empty when the
  // leads are not shown in a colour of their own.
  std::vector<bool> LeadRows;
};

}  // namespace kerflow
