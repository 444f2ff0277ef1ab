// Mark mode's numbers: each contour's number written on the drawing above
// the start of its first segment, where cutting of the contour begins.
#pragma once

#include "platform/desktop.h"
#include "preview/preview_fields.h"

namespace kerflow {

// Writes the contour numbers, the drawing hidden meanwhile. Nothing records
// that they are there; the next trace clears them.
void WriteContourNumbers(Desktop& desktop, Canvas& canvas,
                         const TPreviewFields& fields);

}  // namespace kerflow
