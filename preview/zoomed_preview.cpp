#include "preview/zoomed_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "preview/drawing.h"
#include "preview/lead_rows.h"
#include "preview/raster_line.h"
#include "trace/arc_chords.h"  // kPi

namespace kerflow {

namespace {

// Screen coordinates are clipped to a margin around the area before they
// are rounded, so that a segment of a deep zoom never walks millions of
// pixels outside it.
constexpr double kMargin = 2.0;

bool Drawn(const TZoomScene& scene, std::size_t row) {
  return scene.ShowIdle || scene.Table[row + 1].Contour > 0;
}

// The zoomed picture shows a row in the pixel of the canvas colour the fit
// draws it in.
static_assert(OpaquePixel(clBlack) == kPixelBlack &&
              OpaquePixel(clBlue) == kPixelBlue &&
              OpaquePixel(clRed) == kPixelRed);

std::uint32_t NormalPixel(const TZoomScene& scene, std::size_t row) {
  const std::vector<bool>* leads = scene.LeadRows;
  const bool lead = leads && row + 1 < leads->size() && (*leads)[row + 1];
  return OpaquePixel(NormalRowColor(scene.Table[row + 1], lead));
}

// Draws from (x1, y1) towards (x2, y2), the end pixel left out, as the
// canvas draws a line: the segment is cut down to the area and its margin
// before its ends are rounded to pixels.
void DrawSegment(TPixelArea& area, double x1, double y1, double x2, double y2,
                 std::uint32_t color) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
      !std::isfinite(y2)) {
    return;
  }
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  double t0 = 0.0;
  double t1 = 1.0;
  if (!ClipToBox(x1, y1, dx, dy, -kMargin, -kMargin, area.Width - 1 + kMargin,
                 area.Height - 1 + kMargin, t0, t1)) {
    return;
  }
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
  const auto w = static_cast<unsigned>(area.Width);
  const auto h = static_cast<unsigned>(area.Height);
  // Cut down to the margin, the ends lie near the area.
  WalkNearLine(static_cast<int>(std::nearbyint(x1)),
               static_cast<int>(std::nearbyint(y1)),
               static_cast<int>(std::nearbyint(x2)),
               static_cast<int>(std::nearbyint(y2)), area.Width, area.Height,
               [&](std::int64_t px, std::int64_t py) {
                 if (static_cast<std::uint64_t>(px) < w &&
                     static_cast<std::uint64_t>(py) < h)
                   area.Bits[py * area.Stride + px] = color;
               });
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

// Visits the rows [first, last) (0-based) of the chunks that meet `box`,
// as visit(row, segment, arc): `arc` is the arc whose chord the row is, or
// null.
template <class Visit>
void ForEachRowIn(const TZoomScene& scene, const TWorldBox& box,
                  std::size_t first, std::size_t last, Visit&& visit) {
  const auto& chunks = scene.Store.Chunks();
  const auto& arcs = scene.Store.Arcs();
  last = std::min(last, scene.Store.RowCount());
  constexpr std::size_t kRows = TSegmentStore::kChunkRows;
  for (std::size_t c = first / kRows; c < chunks.size() && c * kRows < last;
       ++c) {
    if (!box.Meets(chunks[c])) continue;
    const std::size_t from = std::max(first, c * kRows);
    const std::size_t to = std::min(last, (c + 1) * kRows);
    // The first arc that does not end before the chunk's first row.
    auto arc = std::partition_point(
        arcs.begin(), arcs.end(),
        [from](const TStoredArc& a) { return a.FirstRow + a.Rows <= from; });
    scene.Store.ForEachRow(
        from, to, [&](std::size_t row, const TWorldSegment& s) {
          while (arc != arcs.end() && arc->FirstRow + arc->Rows <= row) ++arc;
          const bool chord = arc != arcs.end() && arc->FirstRow <= row;
          visit(row, s, chord ? &*arc : nullptr);
        });
  }
}

// A screen rectangle.
struct TScreenBox {
  double Left, Top, Right, Bottom;
};

// An arc is drawn as pieces whose sagitta stays within this many pixels,
// however far the view is zoomed in.
constexpr double kArcTolerance = 0.25;
constexpr int kMaxArcPieces = 1 << 14;

// How one arc is drawn in a view: worked out once for all its chord rows.
struct TArcPlan {
  const TStoredArc* Arc = nullptr;
  bool Straight = true;  // its chords are as good as the arc at this scale
  double R = 0.0;        // pixels
  double Bulge = 0.0;    // pixels beyond a chord's ends
  int Pieces = 1;        // per chord
  double Cx = 0.0;
  double Cy = 0.0;
  void For(const TStoredArc* arc, const TZoomView& view) {
    if (arc == Arc) return;
    Arc = arc;
    R = arc->Radius * view.K;
    const double span = std::fabs(arc->Step);
    Bulge = span > kPi ? 2 * R : R * (1 - std::cos(span / 2));
    Straight =
        !std::isfinite(R) || !std::isfinite(Bulge) || Bulge <= kArcTolerance;
    if (Straight) return;
    const double most = 2 * std::acos(1 - kArcTolerance / R);
    const double wanted = std::ceil(span / most);
    Pieces = wanted > kMaxArcPieces ? kMaxArcPieces
                                    : std::max(1, static_cast<int>(wanted));
    Cx = view.ScreenX(arc->CentreX);
    Cy = view.ScreenY(arc->CentreY);
  }
};

// Visits the straight pieces a row is drawn as, in screen pixels, as
// visit(x1, y1, x2, y2): the row's segment itself, or for a chord of an arc
// the arc between the chord's ends, in pieces as fine as the view's scale
// asks. A chord whose arc lies wholly outside `box` gives nothing.
template <class Visit>
void ForEachPiece(const TZoomView& view, std::size_t row,
                  const TWorldSegment& s, const TStoredArc* arc,
                  const TScreenBox& box, TArcPlan& plan, Visit&& visit) {
  const double x1 = view.ScreenX(s.X1);
  const double y1 = view.ScreenY(s.Y1);
  const double x2 = view.ScreenX(s.X2);
  const double y2 = view.ScreenY(s.Y2);
  if (arc) plan.For(arc, view);
  if (!arc || plan.Straight) {
    visit(x1, y1, x2, y2);
    return;
  }
  const double bulge = plan.Bulge;
  if (std::max(x1, x2) + bulge < box.Left ||
      std::min(x1, x2) - bulge > box.Right ||
      std::max(y1, y2) + bulge < box.Top ||
      std::min(y1, y2) - bulge > box.Bottom)
    return;
  const double from =
      arc->StartAngle + static_cast<double>(row - arc->FirstRow) * arc->Step;
  double px = x1;
  double py = y1;
  for (int i = 1; i < plan.Pieces; ++i) {
    const double angle = from + arc->Step * i / plan.Pieces;
    const double qx = plan.Cx + plan.R * std::cos(angle);
    const double qy = plan.Cy - plan.R * std::sin(angle);  // y grows down
    visit(px, py, qx, qy);
    px = qx;
    py = qy;
  }
  visit(px, py, x2, y2);
}

std::size_t SceneRows(const TZoomScene& scene) {
  return static_cast<std::size_t>(std::max<std::int64_t>(
      0, std::min<std::int64_t>(scene.RowCount, static_cast<std::int64_t>(
                                                    scene.Table.RowCount()))));
}

// Widens [lo, hi] to take in the x where a x + b lies within [from, to],
// along a pixel row; `a` and `b` describe one constraint of a rectangle.
bool WithinLinear(double a, double b, double from, double to, double& lo,
                  double& hi) {
  if (a == 0.0) return b >= from && b <= to;
  double x1 = (from - b) / a;
  double x2 = (to - b) / a;
  if (x1 > x2) std::swap(x1, x2);
  lo = std::max(lo, x1);
  hi = std::min(hi, x2);
  return lo <= hi;
}

// Fills the pixels whose centres lie within `r` of the segment from
// (x1, y1) to (x2, y2): a capsule, convex, so each pixel row meets it in one
// span, the hull of the spans of its two end discs and its rectangle.
void DrawBandPiece(TPixelArea& area, double x1, double y1, double x2, double y2,
                   double r, std::uint32_t color) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
      !std::isfinite(y2))
    return;
  if (std::max(x1, x2) + r < 0 || std::min(x1, x2) - r > area.Width - 1 ||
      std::max(y1, y2) + r < 0 || std::min(y1, y2) - r > area.Height - 1)
    return;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = std::hypot(dx, dy);
  const int top =
      static_cast<int>(std::max(0.0, std::ceil(std::min(y1, y2) - r)));
  const int bottom = static_cast<int>(
      std::min<double>(area.Height - 1, std::floor(std::max(y1, y2) + r)));
  for (int y = top; y <= bottom; ++y) {
    double lo = 1e300;
    double hi = -1e300;
    const auto disc = [&](double cx, double cy) {
      const double h = r * r - (y - cy) * (y - cy);
      if (h < 0) return;
      const double w = std::sqrt(h);
      lo = std::min(lo, cx - w);
      hi = std::max(hi, cx + w);
    };
    disc(x1, y1);
    disc(x2, y2);
    if (length > 0) {
      // Along the segment (u) within [0, length], across it (n) within r.
      const double ux = dx / length;
      const double uy = dy / length;
      double strip_lo = -1e300;
      double strip_hi = 1e300;
      if (WithinLinear(ux, (y - y1) * uy - x1 * ux, 0, length, strip_lo,
                       strip_hi) &&
          WithinLinear(-uy, (y - y1) * ux + x1 * uy, -r, r, strip_lo,
                       strip_hi)) {
        lo = std::min(lo, strip_lo);
        hi = std::max(hi, strip_hi);
      }
    }
    const double from = std::max(0.0, std::ceil(lo));
    const double to = std::min<double>(area.Width - 1, std::floor(hi));
    if (from > to) continue;
    std::uint32_t* line = area.Bits + y * area.Stride;
    for (auto x = static_cast<int>(from); x <= static_cast<int>(to); ++x)
      line[x] = color;
  }
}

}  // namespace

int ScreenPixel(double v) {
  return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

void DrawOriginMarker(const TZoomView& view, bool from_extents,
                      Canvas& canvas) {
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenColor(clRed);
  if (from_extents) {
    DrawOriginRings(canvas, ScreenPixel(view.ScreenX(0.0)),
                    ScreenPixel(view.ScreenY(0.0)));
  } else {
    DrawOriginRings(canvas, 4, canvas.Height() - 8);
  }
}

TZoomView FitView(const TViewFit& fit) {
  TZoomView view;
  view.K = fit.Scale;
  view.Bx = -fit.MinX * fit.Scale;
  view.By = static_cast<double>(fit.BaseY) + fit.MinY * fit.Scale;
  return view;
}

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
  if (run.First <= 0 || run.Last <= run.First) return;
  const TScreenBox screen{-kMargin, -kMargin, area.Width + kMargin,
                          area.Height + kMargin};
  const TWorldBox box =
      ScreenToWorld(view, screen.Left, screen.Top, screen.Right, screen.Bottom);
  const auto first = static_cast<std::size_t>(run.First - 1);
  const auto last =
      std::min(static_cast<std::size_t>(run.Last - 1), SceneRows(scene));
  TArcPlan plan;
  ForEachRowIn(
      scene, box, first, last,
      [&](std::size_t row, const TWorldSegment& s, const TStoredArc* arc) {
        if (!Drawn(scene, row)) return;
        const std::uint32_t color = red ? kPixelRed : NormalPixel(scene, row);
        ForEachPiece(view, row, s, arc, screen, plan,
                     [&](double x1, double y1, double x2, double y2) {
                       DrawSegment(area, x1, y1, x2, y2, color);
                     });
      });
}

namespace {

// The caret's line and the picked contour, red over what is drawn.
void DrawRedRuns(const TZoomScene& scene, const TZoomView& view,
                 TPixelArea& area) {
  if (scene.HighlightLine > 0)
    DrawRunZoomed(scene, view,
                  FirstRun(scene, &TLineRow::LineNo, scene.HighlightLine), true,
                  area);
  if (scene.HighlightContour > 0)
    DrawRunZoomed(scene, view,
                  FirstRun(scene, &TLineRow::Contour, scene.HighlightContour),
                  true, area);
}

}  // namespace

void DrawZoomed(const TZoomScene& scene, const TZoomView& view,
                TPixelArea& area) {
  const double r = scene.BandWidth * view.K / 2;
  if (scene.BandWidth > 0 && std::isfinite(r)) {
    // The band of a row just off the area may reach into it.
    const double reach = kMargin + std::min(r, 1e9);
    const TScreenBox wide{-reach, -reach, area.Width + reach,
                          area.Height + reach};
    TArcPlan plan;
    ForEachRowIn(
        scene,
        ScreenToWorld(view, wide.Left, wide.Top, wide.Right, wide.Bottom), 0,
        SceneRows(scene),
        [&](std::size_t row, const TWorldSegment& s, const TStoredArc* arc) {
          if (scene.Table[row + 1].Contour <= 0) return;
          ForEachPiece(view, row, s, arc, wide, plan,
                       [&](double x1, double y1, double x2, double y2) {
                         DrawBandPiece(area, x1, y1, x2, y2, r, kPixelBand);
                       });
        });
  }
  const TScreenBox screen{-kMargin, -kMargin, area.Width + kMargin,
                          area.Height + kMargin};
  const TWorldBox box =
      ScreenToWorld(view, screen.Left, screen.Top, screen.Right, screen.Bottom);
  TArcPlan plan;
  ForEachRowIn(
      scene, box, 0, SceneRows(scene),
      [&](std::size_t row, const TWorldSegment& s, const TStoredArc* arc) {
        if (!Drawn(scene, row)) return;
        const std::uint32_t color = NormalPixel(scene, row);
        ForEachPiece(view, row, s, arc, screen, plan,
                     [&](double x1, double y1, double x2, double y2) {
                       DrawSegment(area, x1, y1, x2, y2, color);
                     });
      });
  DrawRedRuns(scene, view, area);
}

void RedrawHighlight(const TZoomScene& scene, const TZoomView& view,
                     std::int32_t was_line, std::int32_t was_contour,
                     TPixelArea& area) {
  if (was_contour > 0 && was_contour != scene.HighlightContour)
    DrawRunZoomed(scene, view, FirstRun(scene, &TLineRow::Contour, was_contour),
                  false, area);
  if (was_line > 0 && was_line != scene.HighlightLine)
    DrawRunZoomed(scene, view, FirstRun(scene, &TLineRow::LineNo, was_line),
                  false, area);
  DrawRedRuns(scene, view, area);
}

std::int64_t RowNear(const TZoomScene& scene, const TZoomView& view, double sx,
                     double sy, double reach) {
  const TScreenBox screen{sx - reach, sy - reach, sx + reach, sy + reach};
  const TWorldBox box =
      ScreenToWorld(view, screen.Left, screen.Top, screen.Right, screen.Bottom);
  std::int64_t found = 0;
  TArcPlan plan;
  // A click is matched to what is drawn: an arc, not its chords.
  const auto near = [&](double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0)
      t = std::clamp(((sx - x1) * dx + (sy - y1) * dy) / length2, 0.0, 1.0);
    const double ex = x1 + t * dx - sx;
    const double ey = y1 + t * dy - sy;
    return ex * ex + ey * ey <= reach * reach;
  };
  ForEachRowIn(
      scene, box, 0, SceneRows(scene),
      [&](std::size_t row, const TWorldSegment& s, const TStoredArc* arc) {
        if (found != 0 || !Drawn(scene, row)) return;
        bool hit = false;
        ForEachPiece(view, row, s, arc, screen, plan,
                     [&](double x1, double y1, double x2, double y2) {
                       if (!hit) hit = near(x1, y1, x2, y2);
                     });
        if (hit) found = static_cast<std::int64_t>(row) + 1;
      });
  return found;
}

}  // namespace kerflow
