// The drawing at any zoom: the segments kept in the segment store are
// mapped through a view of their own and drawn into a pixel area, with the
// caret's line and the picked contour in red, and a click is matched to the
// first drawn row near it. The fit of the trace and its line table stay as
// they are; this is a second look at the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/desktop.h"
#include "preview/segment_store.h"
#include "trace/line_table.h"

namespace kerflow {

struct TViewFit;  // preview/drawing.h

// World millimetres to screen pixels: x * K + Bx, By - y * K.
struct TZoomView {
  double K = 1.0;  // pixels per mm
  double Bx = 0.0;
  double By = 0.0;
  double ScreenX(double x) const { return x * K + Bx; }
  double ScreenY(double y) const { return By - y * K; }
  double WorldX(double sx) const { return (sx - Bx) / K; }
  double WorldY(double sy) const { return (By - sy) / K; }
};

// The fit of a trace as a view: the same mapping, before its rounding.
TZoomView FitView(const TViewFit& fit);
// The view enlarged by `factor` about the screen point (sx, sy), which
// keeps its world point.
TZoomView ZoomedAbout(const TZoomView& view, double factor, double sx,
                      double sy);
// The view moved by (dx, dy) screen pixels.
TZoomView Panned(const TZoomView& view, double dx, double dy);

// An RGB32 picture: pixel (x, y) is Bits[y * Stride + x].
struct TPixelArea {
  std::uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  std::ptrdiff_t Stride = 0;  // in pixels
};

inline constexpr std::uint32_t kPixelWhite = 0xFFFFFFFFu;
inline constexpr std::uint32_t kPixelBlack = 0xFF000000u;
inline constexpr std::uint32_t kPixelBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kPixelRed = 0xFFFF0000u;
// The kerf band: light, so the lines over it read as before.
inline constexpr std::uint32_t kPixelBand = 0xFFFFDCA0u;

// What the zoomed drawing shows: the rows drawn, and which are red.
struct TZoomScene {
  const TSegmentStore& Store;
  const TLineTable& Table;
  std::int64_t RowCount = 0;       // rows 1..RowCount of the table
  bool ShowIdle = false;           // idle rows drawn, in blue
  std::int32_t HighlightLine = 0;  // its first run in red, 0 = none
  std::int32_t HighlightContour = 0;
  // By row, the rows drawn as leads (TPreviewFields::LeadRows); null or
  // empty: none.
  const std::vector<bool>* LeadRows = nullptr;
  // The kerf in mm: each working row is drawn first as a band of this
  // width about its path, under the lines; 0 draws none.
  double BandWidth = 0.0;
};

// A run of table rows [First, Last), 1-based; empty when First == Last.
struct TRowRun {
  std::int64_t First = 0;
  std::int64_t Last = 0;
};

// The first run of rows whose column equals `value` (as the highlight and
// the picking find a line's or a contour's rows).
TRowRun FirstRun(const TZoomScene& scene, std::int32_t TLineRow::*column,
                 std::int32_t value);

// Draws every drawn row in its normal colour onto the area as it is (over
// the kerf band when the scene asks for one), then the highlighted runs in
// red. A line leaves out its end pixel, as the
// canvas does.
void DrawZoomed(const TZoomScene& scene, const TZoomView& view,
                TPixelArea& area);
// Draws the rows of a run again, red or (red == false) each in its own
// normal colour.
void DrawRunZoomed(const TZoomScene& scene, const TZoomView& view,
                   const TRowRun& run, bool red, TPixelArea& area);

// The highlight moved since the picture was drawn with `was_line` and
// `was_contour` red: those runs go back to their colours, then the red ones
// now are drawn again over whatever that covered.
void RedrawHighlight(const TZoomScene& scene, const TZoomView& view,
                     std::int32_t was_line, std::int32_t was_contour,
                     TPixelArea& area);

// The first drawn row, in table order, whose segment passes within `reach`
// screen pixels of (sx, sy); 0 when none.
std::int64_t RowNear(const TZoomScene& scene, const TZoomView& view, double sx,
                     double sy, double reach);

// A screen coordinate of the view as a pixel: rounded half to even, kept
// within a billion pixels of the area.
int ScreenPixel(double v);

// Clears the area and marks the origin at the view's scale, as the fit
// marks it: three red rings, at the lower-left corner when no point entered
// the extents.
void DrawOriginMarker(const TZoomView& view, bool from_extents, Canvas& canvas);

// Visits where mark mode writes contour numbers: the start of the first
// row of each contour, as visit(contour, screen x, screen y).
template <class Visit>
void ForEachContourStart(const TZoomScene& scene, const TZoomView& view,
                         Visit&& visit) {
  std::int32_t last = 0;
  const auto rows = static_cast<std::size_t>(scene.RowCount);
  scene.Store.ForEachRow(0, rows, [&](std::size_t row, const TWorldSegment& s) {
    const std::int32_t c = scene.Table[row + 1].Contour;
    if (c == 0 || c == last) return;
    last = c;
    visit(c, view.ScreenX(s.X1), view.ScreenY(s.Y1));
  });
}

}  // namespace kerflow
