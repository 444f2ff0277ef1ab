// Picking a contour on the drawing: the contour under the pointer turns red,
// the one red before turns black, and the text caret jumps to the program
// line of the contour's first segment.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "preview/line_table_index.h"
#include "preview/preview_fields.h"
#include "preview/text_caret.h"
#include "trace/line_table.h"

namespace kerflow {

// Whether the click (x, y), in drawing pixels, touches the row's segment:
// inside its bounding box (bounds included, no margin) and nearer than one
// pixel to its line.
bool SegmentHit(const TLineRow& row, std::int32_t x, std::int32_t y);

// A mouse button went down on the drawing at (x, y), in drawing pixels.
// `index`, when given, speeds up the searches in the table it was made from.
void PickContour(std::int32_t x, std::int32_t y, Desktop& desktop,
                 Canvas& canvas, TPreviewFields& fields, TextCaret& caret,
                 const TLineTableIndex* index = nullptr);

// The same for a click matched to table row `row` (1-based) by other means
// (the zoomed view): the line highlight goes, then the row's contour is
// picked as a hit row is.
void PickContourRow(std::int64_t row, Desktop& desktop, Canvas& canvas,
                    TPreviewFields& fields, TextCaret& caret,
                    const TLineTableIndex* index = nullptr);

}  // namespace kerflow
