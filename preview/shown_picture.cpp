#include "preview/shown_picture.h"

#include "preview/contour_pick.h"
#include "preview/selection_highlight.h"

namespace kerflow {
namespace {

// The fields' red runs changed: the zoomed picture, if one is shown and no
// whole drawing is coming, draws the runs red before normal again and the
// red ones now.
void FollowOnZoom(const TShownPicture& shown, const TPreviewFields& fields) {
  if (shown.Zoom == nullptr) return;
  TZoomedPicture* zoom = shown.Zoom->ShownZoom();
  if (zoom == nullptr || zoom->RedrawComing) return;
  const TZoomScene scene = SceneOf(*zoom, fields);
  if (scene.HighlightLine == zoom->DrawnLine &&
      scene.HighlightContour == zoom->DrawnContour)
    return;
  RedrawHighlight(scene, zoom->View, zoom->DrawnLine, zoom->DrawnContour,
                  zoom->Area);
  zoom->DrawnLine = scene.HighlightLine;
  zoom->DrawnContour = scene.HighlightContour;
  shown.Zoom->ZoomRepainted();
}

}  // namespace

TZoomScene SceneOf(const TZoomedPicture& picture,
                   const TPreviewFields& fields) {
  return TZoomScene{*picture.Store,        fields.LineTable,
                    fields.LineTableCount, picture.ShowIdle,
                    fields.HighlightLine,  fields.HighlightContour,
                    &fields.LeadRows,      picture.BandWidth};
}

void HighlightCaretLine(std::int64_t caret_line_index, Desktop& desktop,
                        const TShownPicture& shown, TPreviewFields& fields) {
  HighlightCaretLine(caret_line_index, desktop, shown.Fit, fields, shown.Index);
  FollowOnZoom(shown, fields);
}

void PickContour(const TPointerAt& at, Desktop& desktop,
                 const TShownPicture& shown, TPreviewFields& fields,
                 TextCaret& caret) {
  const TZoomedPicture* zoom =
      shown.Zoom != nullptr ? shown.Zoom->ShownZoom() : nullptr;
  if (zoom == nullptr) {
    PickContour(at.PixelX, at.PixelY, desktop, shown.Fit, fields, caret,
                shown.Index);
  } else {
    // The row under the pointer as the zoomed picture draws it; its contour
    // is then picked on the table as a hit row is.
    const std::int64_t row =
        RowNear(SceneOf(*zoom, fields), zoom->View, at.X, at.Y, kZoomPickReach);
    PickContourRow(row, desktop, shown.Fit, fields, caret, shown.Index);
  }
  FollowOnZoom(shown, fields);
}

}  // namespace kerflow
