// Highlight and pick on the picture the window shows, at whatever scale it
// shows it: one entry point each, and the preview chooses the way.
// - At the fit, the trace's own picture: both follow the line table in whole
//   pixels (HighlightCaretLine, PickContour), which is the system's rule.
// - At any other scale, a zoomed picture of the kept segments: the pick
//   finds the first drawn row within reach of the pointer in world geometry
//   (RowNear) and then picks that row's contour as the fit picks a hit row;
//   the highlight is made on the fit's picture as ever, and the zoomed
//   picture then redraws its red runs (RedrawHighlight).
// The fit's picture and the fields follow at every scale, so going back to
// the fit shows the same rows red.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "preview/line_table_index.h"
#include "preview/preview_fields.h"
#include "preview/segment_store.h"
#include "preview/text_caret.h"
#include "preview/zoomed_preview.h"

namespace kerflow {

// A zoomed picture shown over the fit: the kept segments drawn through
// `View` into `Area`, with the runs of `DrawnLine` and `DrawnContour` red.
struct TZoomedPicture {
  const TSegmentStore* Store = nullptr;
  TZoomView View;
  TPixelArea Area;
  bool ShowIdle = false;
  double BandWidth = 0.0;  // the kerf band drawn about the path, mm
  // A whole drawing is on its way: it will show the highlight itself.
  bool RedrawComing = false;
  std::int32_t DrawnLine = 0;
  std::int32_t DrawnContour = 0;
};

// What the zoomed picture shows for the fields as they are now.
TZoomScene SceneOf(const TZoomedPicture& picture, const TPreviewFields& fields);

// The window's zoomed picture. Asked afresh after every scan: an event
// pumped during one may have zoomed, panned, resized or gone back to the fit.
class ZoomedPictureHost {
 public:
  virtual ~ZoomedPictureHost() = default;
  // The zoomed picture shown now; null while the fit is shown.
  virtual TZoomedPicture* ShownZoom() = 0;
  // Its pixels changed: show them.
  virtual void ZoomRepainted() = 0;
};

// The picture the window shows: the fit drawn on `Fit` (its line table
// sped up by `Index` when given) and, through `Zoom` when given, a zoomed
// picture over it.
struct TShownPicture {
  Canvas& Fit;
  const TLineTableIndex* Index = nullptr;
  ZoomedPictureHost* Zoom = nullptr;
};

// Where a mouse button went down on the shown picture: exactly, and the
// whole pixel of the fit that the window counts it on.
struct TPointerAt {
  double X = 0.0;
  double Y = 0.0;
  std::int32_t PixelX = 0;
  std::int32_t PixelY = 0;
};

// How near a drawn segment a pointer must come to pick it at zoom, in
// screen pixels.
inline constexpr double kZoomPickReach = 2.0;

// The caret moved (or the selection changed) to the 0-based line.
void HighlightCaretLine(std::int64_t caret_line_index, Desktop& desktop,
                        const TShownPicture& shown, TPreviewFields& fields);

// A mouse button went down on the drawing: its contour is picked.
void PickContour(const TPointerAt& at, Desktop& desktop,
                 const TShownPicture& shown, TPreviewFields& fields,
                 TextCaret& caret);

}  // namespace kerflow
