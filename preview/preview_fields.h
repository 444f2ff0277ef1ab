// The main window's fields that the drawing, the highlight, the picking and
// the marks share. The window owns them; each call of the core gets this
// view of them.
#pragma once

#include <cstdint>

#include "trace/line_table.h"

namespace kerflow {

struct TPreviewFields {
  TLineTable& LineTable;
  std::int32_t& LineTableCount;    // rows filled in LineTable
  std::int32_t& TraceDrawn;        // 1 once a trace has been drawn
  std::int32_t& HighlightLine;     // program line drawn red, 0 = none
  std::int32_t& HighlightContour;  // contour drawn red, 0 = none
  std::int32_t& FollowSelection;   // 1 = caret moves are followed
};

}  // namespace kerflow
