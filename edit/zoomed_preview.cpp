/*
 * Draws the traced program at any zoom into a pixel area, and finds the row under a screen point.
 * FitView, ZoomedAbout and Panned each derive a view (scale K, offsets Bx, By) from another.
 * Drawing and hit-testing walk the segment store chunk by chunk and skip chunks whose bounds miss
 * the area's world box. Each segment is then clipped to a small margin and stepped pixel by pixel.
 * Store rows are 0-based, while line table rows and runs are 1-based.
 */
#include "edit/zoomed_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "trace/drawing.h"

namespace kerflow {

namespace {

// Screen coordinates are clipped to a margin around the area before they
// are rounded, so that a segment of a deep zoom never walks millions of
// pixels outside it.
constexpr double kMargin = 2.0;

// Rows with contour 0 or less are drawn only when ShowIdle is set, and they are drawn blue;
// contour rows are drawn black.
bool Drawn(const TZoomScene& scene, std::size_t row) {
  return scene.ShowIdle || scene.Table[row + 1].Contour > 0;
}

std::uint32_t NormalPixel(const TZoomScene& scene, std::size_t row) {
  return scene.Table[row + 1].Contour > 0 ? kPixelBlack : kPixelBlue;
}

// Clips the segment to the rectangle [lo_x, hi_x] x [lo_y, hi_y]
// (Liang-Barsky). False when nothing of it is inside.
bool Clip(double& x1, double& y1, double& x2, double& y2, double lo_x,
          double lo_y, double hi_x, double hi_y) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  // For each edge (left, right, bottom, top), p is the direction of travel and q is the start's
  // distance inside. A segment parallel to an edge (p is 0) and outside it (q is negative) is
  // rejected.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    // t is where the line crosses that edge. Edges it enters (p negative) raise t0, and edges it
    // leaves lower t1. A crossing outside [t0, t1] means the segment misses.
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Both ends are moved from the saved start. Example: x from -10 to 10 against lo_x -2 gives p
  // -20, q -8 and t0 0.4, so the new x1 is -10 + 0.4 · 20 = -2.
  const double sx = x1;
  const double sy = y1;
  if (t1 < 1.0) {
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
  }
  if (t0 > 0.0) {
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
  }
  return true;
}

// Draws from (x1, y1) towards (x2, y2), the end pixel left out, as the
// canvas draws a line.
void DrawSegment(TPixelArea& area, double x1, double y1, double x2, double y2,
                 std::uint32_t color) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
      !std::isfinite(y2)) {
    return;
  }
  // After clipping, every coordinate lies within kMargin of the area, so the rounding below fits
  // an int.
  if (!Clip(x1, y1, x2, y2, -kMargin, -kMargin, area.Width - 1 + kMargin,
            area.Height - 1 + kMargin)) {
    return;
  }
  int cx = static_cast<int>(std::nearbyint(x1));
  int cy = static_cast<int>(std::nearbyint(y1));
  const int ex = static_cast<int>(std::nearbyint(x2));
  const int ey = static_cast<int>(std::nearbyint(y2));
  const int dx = std::abs(ex - cx);
  const int dy = std::abs(ey - cy);
  const int sx = cx < ex ? 1 : -1;
  const int sy = cy < ey ? 1 : -1;
  int err = dx - dy;
  const int steps = std::max(dx, dy);
  const auto w = static_cast<unsigned>(area.Width);
  const auto h = static_cast<unsigned>(area.Height);
  // steps is max(dx, dy), so the end pixel is never set and a segment that rounds to one pixel
  // draws nothing. Example: (0, 0) to (3, 1) gives err 2 and sets (0, 0), (1, 0) and (2, 1).
  for (int i = 0; i < steps; ++i) {
    if (static_cast<unsigned>(cx) < w && static_cast<unsigned>(cy) < h)
      area.Bits[cy * area.Stride + cx] = color;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      cx += sx;
    }
    if (e2 < dx) {
      err += dx;
      cy += sy;
    }
  }
}

// The world rectangle a screen area shows, widened by `reach` pixels.
struct TWorldBox {
  double MinX, MinY, MaxX, MaxY;
  bool Meets(const TSegmentStore::TChunk& c) const {
    // A chunk without a finite point has a NaN box and meets nothing.
    return c.MaxX >= MinX && c.MinX <= MaxX && c.MaxY >= MinY && c.MinY <= MaxY;
  }
};

TWorldBox ScreenToWorld(const TZoomView& view, double left, double top,
                        double right, double bottom) {
  return {view.WorldX(left), view.WorldY(bottom), view.WorldX(right),
          view.WorldY(top)};
}

// Visits the rows [first, last) (0-based) of the chunks that meet `box`.
template <class Visit>
void ForEachRowIn(const TZoomScene& scene, const TWorldBox& box,
                  std::size_t first, std::size_t last, Visit&& visit) {
  const auto& chunks = scene.Store.Chunks();
  last = std::min(last, scene.Store.RowCount());
  constexpr std::size_t kRows = TSegmentStore::kChunkRows;
  // Starts at the chunk holding `first` and stops at the first chunk at or past `last`. Each
  // chunk's range is trimmed, so only rows inside [first, last) are visited.
  for (std::size_t c = first / kRows; c < chunks.size() && c * kRows < last;
       ++c) {
    if (!box.Meets(chunks[c])) continue;
    const std::size_t from = std::max(first, c * kRows);
    const std::size_t to = std::min(last, (c + 1) * kRows);
    scene.Store.ForEachRow(from, to, visit);
  }
}

std::size_t SceneRows(const TZoomScene& scene) {
  return static_cast<std::size_t>(std::max<std::int64_t>(
      0, std::min<std::int64_t>(scene.RowCount, static_cast<std::int64_t>(
                                                    scene.Table.RowCount()))));
}

}  // namespace

TZoomView FitView(const TViewFit& fit) {
  TZoomView view;
  view.K = fit.Scale;
  view.Bx = -fit.MinX * fit.Scale;
  view.By = static_cast<double>(fit.BaseY) + fit.MinY * fit.Scale;
  return view;
}

// Scales K and both offsets by the same factor about (sx, sy). Example: Bx 100, sx 300 and factor
// 2 give 300 - 200 · 2 = -100.
TZoomView ZoomedAbout(const TZoomView& view, double factor, double sx,
                      double sy) {
  TZoomView out;
  out.K = view.K * factor;
  out.Bx = sx - (sx - view.Bx) * factor;
  out.By = sy - (sy - view.By) * factor;
  return out;
}

TZoomView Panned(const TZoomView& view, double dx, double dy) {
  TZoomView out = view;
  out.Bx += dx;
  out.By += dy;
  return out;
}

TRowRun FirstRun(const TZoomScene& scene, std::int32_t TLineRow::*column,
                 std::int32_t value) {
  // Finds the first row equal to `value`, then extends the run over the following rows with the
  // same value; Last is one past the run. Example: rows 4 to 6 holding the value give First 4 and
  // Last 7.
  const auto rows = static_cast<std::int64_t>(SceneRows(scene));
  TRowRun run;
  for (std::int64_t i = 1; i <= rows; ++i) {
    if (scene.Table[static_cast<std::size_t>(i)].*column != value) continue;
    run.First = i;
    run.Last = i + 1;
    while (run.Last <= rows &&
           scene.Table[static_cast<std::size_t>(run.Last)].*column == value)
      ++run.Last;
    return run;
  }
  return run;
}

void DrawRunZoomed(const TZoomScene& scene, const TZoomView& view,
                   const TRowRun& run, bool red, TPixelArea& area) {
  // A run that is empty or starts below row 1 draws nothing.
  if (run.First <= 0 || run.Last <= run.First) return;
  const TWorldBox box = ScreenToWorld(
      view, -kMargin, -kMargin, area.Width + kMargin, area.Height + kMargin);
  // The 1-based [First, Last) becomes 0-based store rows: First 4 and Last 7 visit rows 3 to 5.
  const auto first = static_cast<std::size_t>(run.First - 1);
  const auto last =
      std::min(static_cast<std::size_t>(run.Last - 1), SceneRows(scene));
  ForEachRowIn(scene, box, first, last,
               [&](std::size_t row, const TWorldSegment& s) {
                 if (!Drawn(scene, row)) return;
                 DrawSegment(area, view.ScreenX(s.X1), view.ScreenY(s.Y1),
                             view.ScreenX(s.X2), view.ScreenY(s.Y2),
                             red ? kPixelRed : NormalPixel(scene, row));
               });
}

void DrawZoomed(const TZoomScene& scene, const TZoomView& view,
                TPixelArea& area) {
  const TWorldBox box = ScreenToWorld(
      view, -kMargin, -kMargin, area.Width + kMargin, area.Height + kMargin);
  ForEachRowIn(scene, box, 0, SceneRows(scene),
               [&](std::size_t row, const TWorldSegment& s) {
                 if (!Drawn(scene, row)) return;
                 DrawSegment(area, view.ScreenX(s.X1), view.ScreenY(s.Y1),
                             view.ScreenX(s.X2), view.ScreenY(s.Y2),
                             NormalPixel(scene, row));
               });
  // Highlights are drawn after the scene so that red overlays it; only the first run of the line
  // or contour number is marked.
  if (scene.HighlightLine > 0)
    DrawRunZoomed(scene, view,
                  FirstRun(scene, &TLineRow::LineNo, scene.HighlightLine), true,
                  area);
  if (scene.HighlightContour > 0)
    DrawRunZoomed(scene, view,
                  FirstRun(scene, &TLineRow::Contour, scene.HighlightContour),
                  true, area);
}

std::int64_t RowNear(const TZoomScene& scene, const TZoomView& view, double sx,
                     double sy, double reach) {
  const TWorldBox box =
      ScreenToWorld(view, sx - reach, sy - reach, sx + reach, sy + reach);
  std::int64_t found = 0;
  ForEachRowIn(scene, box, 0, SceneRows(scene),
               [&](std::size_t row, const TWorldSegment& s) {
                 // The first drawn row within reach in store order wins, not the nearest one.
                 // Later rows are still visited but ignored.
                 if (found != 0 || !Drawn(scene, row)) return;
                 const double x1 = view.ScreenX(s.X1);
                 const double y1 = view.ScreenY(s.Y1);
                 const double x2 = view.ScreenX(s.X2);
                 const double y2 = view.ScreenY(s.Y2);
                 const double dx = x2 - x1;
                 const double dy = y2 - y1;
                 const double length2 = dx * dx + dy * dy;
                 // t is the projection of the point onto the segment, clamped to its ends. A
                 // segment of zero length is measured from its start.
                 double t = 0.0;
                 if (length2 > 0.0)
                   t = std::clamp(((sx - x1) * dx + (sy - y1) * dy) / length2,
                                  0.0, 1.0);
                 const double ex = x1 + t * dx - sx;
                 const double ey = y1 + t * dy - sy;
                 if (ex * ex + ey * ey <= reach * reach)
                   found = static_cast<std::int64_t>(row) + 1;
               });
  return found;
}

}  // namespace kerflow
