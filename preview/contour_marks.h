// Mark mode's numbers: each contour's number written on the drawing above
// the start of its first segment, where cutting of the contour begins.
#pragma once

#include "platform/desktop.h"
#include "preview/preview_fields.h"
#include "preview/zoomed_preview.h"

namespace kerflow {

// Writes the contour numbers, the drawing hidden meanwhile. Nothing records
// that they are there; the next trace clears them.
void WriteContourNumbers(Desktop& desktop, Canvas& canvas,
                         const TPreviewFields& fields);

// The same numbers on a zoomed view, each above the start of its contour's
// first row at the view's scale.
void WriteContourNumbers(const TZoomScene& scene, const TZoomView& view,
                         Canvas& canvas);

}  // namespace kerflow
