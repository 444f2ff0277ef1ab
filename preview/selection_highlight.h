// Following the caret of the program text on the drawing: the segments of
// the program line under the caret are drawn red, the line (or the picked
// contour) that was red before goes back to its normal colours.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "preview/line_table_index.h"
#include "preview/preview_fields.h"

namespace kerflow {

// The caret moved (or the selection changed) in the program text.
// `caret_line_index` is the 0-based line that holds the selection's start.
// `index`, when given, speeds up finding a line's rows in the table it
// was made from.
void HighlightCaretLine(std::int64_t caret_line_index, Desktop& desktop,
                        Canvas& canvas, TPreviewFields& fields,
                        const TLineTableIndex* index = nullptr);

}  // namespace kerflow
