// The segments kept for the zoomed view, the zoomed drawing and picking,
// and the look-up aid of the line table, which must find the very rows the
// row-by-row scans find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "preview/drawing.h"
#include "preview/preview.h"
#include "preview/raster_canvas.h"
#include "preview/recording_canvas.h"
#include "tests/support/fake_caret.h"
#include "tests/support/line_canvas.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sample_rows.h"
#include "tests/support/window_fields.h"
#include "trace/trace_recorder.h"

namespace kerflow::testing {
namespace {

TMotionStep Move(double x1, double y1, double x2, double y2,
                 double speed = 10) {
  TMotionStep s;
  s.StartX = x1;
  s.StartY = y1;
  s.EndX = x2;
  s.EndY = y2;
  s.Speed = speed;
  return s;
}

// ------------------------------------------------------------ the store

TEST(SegmentStore, RowsComeBackInOrderAcrossChunks) {
  // Joined runs, jumps and dwells, long enough for several chunks; every
  // coordinate is a float exactly.
  std::mt19937 random(7);
  std::vector<TWorldSegment> expected;
  TSegmentStore store;
  double x = 0, y = 0;
  for (int i = 0; i < 5000; ++i) {
    if (random() % 7 == 0) {
      store.Append(Move(x, y, x, y, -500));  // a dwell makes no row
      continue;
    }
    double sx = x, sy = y;
    if (random() % 5 == 0) {  // a jump: the start is a point of its own
      sx = static_cast<double>(random() % 1000);
      sy = static_cast<double>(random() % 1000) / 4;
    }
    x = static_cast<double>(random() % 1000) / 2;
    y = static_cast<double>(random() % 1000);
    store.Append(Move(sx, sy, x, y));
    expected.push_back({float(sx), float(sy), float(x), float(y)});
  }
  ASSERT_EQ(store.RowCount(), expected.size());
  for (const auto& [first, last] :
       std::vector<std::pair<std::size_t, std::size_t>>{
           {0, expected.size()},
           {1023, 1025},
           {1024, 1024},
           {2047, 4100},
           {expected.size() - 1, expected.size() + 10}}) {
    std::size_t next = first;
    store.ForEachRow(first, last, [&](std::size_t row, const TWorldSegment& s) {
      ASSERT_EQ(row, next++);
      EXPECT_EQ(s.X1, expected[row].X1) << row;
      EXPECT_EQ(s.Y1, expected[row].Y1) << row;
      EXPECT_EQ(s.X2, expected[row].X2) << row;
      EXPECT_EQ(s.Y2, expected[row].Y2) << row;
    });
    EXPECT_EQ(next, std::max(first, std::min(last, expected.size())));
  }
  // Every chunk's box holds its rows' points.
  store.ForEachRow(0, store.RowCount(),
                   [&](std::size_t row, const TWorldSegment& s) {
                     const auto& c = store.Chunks()[row / 1024];
                     EXPECT_TRUE(s.X1 >= c.MinX && s.X1 <= c.MaxX &&
                                 s.Y2 >= c.MinY && s.Y2 <= c.MaxY)
                         << row;
                   });
  store.Clear();
  EXPECT_EQ(store.RowCount(), 0u);
}

// ------------------------------------------------------------ the view

TEST(ZoomView, FitZoomAndPan) {
  TExtents extents;
  extents.Any = true;
  extents.MinX = 0;
  extents.MinY = 0;
  extents.MaxX = 100;
  extents.MaxY = 50;
  const TViewFit fit = ComputeViewFit(extents, 500, 500);
  const TZoomView view = FitView(fit);
  // The fit's own mapping: (100, 50) at (490, 251), (0, 0) at (0, 496).
  int px = 0, py = 0;
  ASSERT_TRUE(MapPoint(fit, 100, 50, px, py));
  EXPECT_EQ(std::nearbyint(view.ScreenX(100)), px);
  EXPECT_EQ(std::nearbyint(view.ScreenY(50)), py);
  EXPECT_DOUBLE_EQ(view.ScreenY(0), 496.0);
  // Zooming keeps the world point under the pointer where it was.
  const TZoomView zoomed = ZoomedAbout(view, 8.0, 245.0, 300.0);
  EXPECT_NEAR(zoomed.WorldX(245.0), view.WorldX(245.0), 1e-9);
  EXPECT_NEAR(zoomed.WorldY(300.0), view.WorldY(300.0), 1e-9);
  EXPECT_DOUBLE_EQ(zoomed.K, view.K * 8.0);
  const TZoomView panned = Panned(zoomed, 30.0, -12.0);
  EXPECT_DOUBLE_EQ(panned.ScreenX(7.0), zoomed.ScreenX(7.0) + 30.0);
  EXPECT_DOUBLE_EQ(panned.ScreenY(7.0), zoomed.ScreenY(7.0) - 12.0);
}

// A drawn program as the trace leaves it: the store and the line table of
// the same records at a fit.
struct Drawn {
  TSegmentStore store;
  TLineTable table;
  std::int64_t rows = 0;
  TViewFit fit;
  Drawn(const std::vector<std::pair<TMotionStep, std::int32_t>>& moves,
        int width, int height, bool show_idle) {
    TExtents extents;
    extents.Any = true;
    extents.MinX = extents.MinY = 1e9;
    extents.MaxX = extents.MaxY = -1e9;
    for (const auto& [m, c] : moves)
      for (double x : {m.StartX, m.EndX}) {
        extents.MinX = std::min(extents.MinX, x);
        extents.MaxX = std::max(extents.MaxX, x);
      }
    for (const auto& [m, c] : moves)
      for (double y : {m.StartY, m.EndY}) {
        extents.MinY = std::min(extents.MinY, y);
        extents.MaxY = std::max(extents.MaxY, y);
      }
    fit = ComputeViewFit(extents, width, height);
    table.Create(moves.size());
    for (const auto& [m, c] : moves) {
      store.Append(m);
      TLineRow& row = table[static_cast<std::size_t>(++rows)];
      row.Contour = c;
      row.LineNo = static_cast<std::int32_t>(rows) + 2;
      if (c <= 0 && !show_idle) continue;
      MapPoint(fit, m.StartX, m.StartY, row.X1, row.Y1);
      MapPoint(fit, m.EndX, m.EndY, row.X2, row.Y2);
    }
  }
  TZoomScene Scene(bool show_idle) const {
    return TZoomScene{store, table, rows, show_idle, 0, 0};
  }
};

std::vector<std::pair<TMotionStep, std::int32_t>> SquaresAndIdle() {
  std::vector<std::pair<TMotionStep, std::int32_t>> moves;
  double x = 0, y = 0;
  for (int k = 0; k < 6; ++k) {
    const double ox = 12.5 * k, oy = 3.0 * k;
    moves.push_back({Move(x, y, ox, oy), 0});  // idle
    const double pts[5][2] = {
        {ox, oy}, {ox + 10, oy}, {ox + 10, oy + 7.5}, {ox, oy + 7.5}, {ox, oy}};
    for (int i = 0; i < 4; ++i)
      moves.push_back(
          {Move(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]), k + 1});
    x = ox;
    y = oy;
  }
  return moves;
}

struct Picture {
  std::vector<std::uint32_t> bits;
  TPixelArea area;
  Picture(int w, int h) : bits(static_cast<std::size_t>(w) * h, kPixelWhite) {
    area = TPixelArea{bits.data(), w, h, w};
  }
  std::uint32_t At(int x, int y) const {
    return bits[static_cast<std::size_t>(y) * area.Width + x];
  }
};

TEST(ZoomedDrawing, AtTheFitItIsTheTracesDrawing) {
  for (const bool show_idle : {false, true}) {
    const Drawn drawn(SquaresAndIdle(), 400, 300, show_idle);
    TRasterCanvas canvas(400, 300);
    canvas.RemovePicture();
    for (std::int64_t i = 1; i <= drawn.rows; ++i) {
      const TLineRow& row = drawn.table[static_cast<std::size_t>(i)];
      if (row.Contour <= 0 && !show_idle) continue;
      canvas.SetPenColor(row.Contour > 0 ? clBlack : clBlue);
      DrawRow(canvas, row);
    }
    Picture picture(400, 300);
    DrawZoomed(drawn.Scene(show_idle), FitView(drawn.fit), picture.area);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        differing += (picture.At(x, y) & 0xFFFFFF) != canvas.Pixel(x, y);
    EXPECT_EQ(differing, 0) << "show_idle " << show_idle;
  }
}

// The ops of one kind a canvas recorded.
std::vector<TCanvasOp> OpsOf(const TRecordingCanvas& canvas,
                             TCanvasOp::TKind kind) {
  std::vector<TCanvasOp> ops;
  for (const TCanvasOp& op : canvas.Ops())
    if (op.Kind == kind) ops.push_back(op);
  return ops;
}

TEST(ZoomedMarks, AtTheFitTheyAreTheTracesMarks) {
  const Drawn drawn(SquaresAndIdle(), 400, 300, false);
  const TZoomView view = FitView(drawn.fit);
  TPreviewFields fields;
  fields.LineTable = drawn.table;
  fields.LineTableCount = static_cast<std::int32_t>(drawn.rows);
  fields.TraceDrawn = 1;
  testing::RecordingDesktop desktop;
  TRecordingCanvas fit_canvas(400, 300), zoom_canvas(400, 300);
  DrawOriginMarker(drawn.fit, fit_canvas);
  WriteContourNumbers(desktop, fit_canvas, fields);
  DrawOriginMarker(view, true, zoom_canvas);
  WriteContourNumbers(drawn.Scene(false), view, zoom_canvas);
  for (const auto kind :
       {TCanvasOp::TKind::kEllipse, TCanvasOp::TKind::kTextOut}) {
    const auto fit_ops = OpsOf(fit_canvas, kind);
    EXPECT_EQ(OpsOf(zoom_canvas, kind), fit_ops);
    EXPECT_FALSE(fit_ops.empty());
  }
  EXPECT_EQ(OpsOf(zoom_canvas, TCanvasOp::TKind::kTextOut).size(), 6u);
}

TEST(ZoomedMarks, NumbersFarOutAreLeftOutAndNoExtentsMarkTheCorner) {
  const Drawn drawn(SquaresAndIdle(), 400, 300, false);
  const TZoomView fit = FitView(drawn.fit);
  // Deep into the first square: the later contours start far to the right.
  const TZoomView view =
      ZoomedAbout(fit, 64.0, fit.ScreenX(0.0), fit.ScreenY(0.0));
  TRecordingCanvas canvas(400, 300);
  WriteContourNumbers(drawn.Scene(false), view, canvas);
  const auto texts = OpsOf(canvas, TCanvasOp::TKind::kTextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, "1");
  EXPECT_EQ(texts[0].A, ScreenPixel(view.ScreenX(0.0)));
  EXPECT_EQ(texts[0].B, ScreenPixel(view.ScreenY(0.0)) - 8);

  TRecordingCanvas corner(400, 300);
  DrawOriginMarker(view, false, corner);
  const auto rings = OpsOf(corner, TCanvasOp::TKind::kEllipse);
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(rings[0],
            (TCanvasOp{TCanvasOp::TKind::kEllipse, 1, 289, 7, 295, clRed, ""}));
}

TEST(ZoomedDrawing, HighlightsAndFarSegments) {
  const Drawn drawn(SquaresAndIdle(), 400, 300, false);
  TZoomScene scene = drawn.Scene(false);
  scene.HighlightContour = 3;  // rows 12..15
  const TZoomView fit = FitView(drawn.fit);
  const TZoomView view =
      ZoomedAbout(fit, 4.0, fit.ScreenX(30.0), fit.ScreenY(6.0));
  Picture picture(400, 300);
  DrawZoomed(scene, view, picture.area);
  const TWorldSegment red{25, 6, 35, 6};  // contour 3's first side
  const int x =
      static_cast<int>(std::nearbyint(view.ScreenX((red.X1 + red.X2) / 2)));
  const int y = static_cast<int>(std::nearbyint(view.ScreenY(red.Y1)));
  ASSERT_TRUE(x >= 0 && x < 400 && y >= 0 && y < 300);
  EXPECT_EQ(picture.At(x, y), kPixelRed);
  EXPECT_EQ(FirstRun(scene, &TLineRow::Contour, 3).First, 12);
  EXPECT_EQ(FirstRun(scene, &TLineRow::Contour, 3).Last, 16);
  // A segment reaching far beyond the area at a deep zoom is clipped, not
  // walked: it still crosses the whole picture.
  TSegmentStore far;
  far.Append(Move(-1e7, 0.5, 1e7, 0.5));
  TLineTable table;
  table.Create(1);
  table[1].Contour = 1;
  const TZoomScene far_scene{far, table, 1, false, 0, 0};
  Picture wide(300, 20);
  DrawZoomed(far_scene, TZoomView{1000.0, 150.0, 510.0}, wide.area);
  for (int px = 0; px < 300; ++px)
    ASSERT_EQ(wide.At(px, 10), kPixelBlack) << px;
}

TEST(ZoomedPick, WithinTwoPixelsOfADrawnSegment) {
  const Drawn drawn(SquaresAndIdle(), 400, 300, false);
  const TZoomView view = ZoomedAbout(FitView(drawn.fit), 10.0, 0, 300);
  // Contour 1's bottom side runs along world y = 0 from x = 0 to 10.
  const double sx = view.ScreenX(5.0);
  const double sy = view.ScreenY(0.0);
  struct Case {
    double dy;
    bool show_idle;
    std::int64_t row;
  };
  for (const Case& c :
       {Case{0.0, false, 2}, Case{1.9, false, 2}, Case{-1.9, false, 2},
        Case{2.1, false, 0}, Case{-2.1, false, 0}}) {
    EXPECT_EQ(RowNear(drawn.Scene(c.show_idle), view, sx, sy + c.dy, 2.0),
              c.row)
        << c.dy;
  }
  // The first idle move runs from the origin to the origin: hidden, it is
  // never picked; shown, it comes first in the table and wins.
  const double ox = view.ScreenX(0.0), oy = view.ScreenY(0.0);
  EXPECT_EQ(RowNear(drawn.Scene(false), view, ox, oy, 2.0), 2);
  EXPECT_EQ(RowNear(drawn.Scene(true), view, ox, oy, 2.0), 1);
  // Nothing near: no row.
  EXPECT_EQ(RowNear(drawn.Scene(false), view, ox - 50, oy + 50, 2.0), 0);
}

// ------------------------------------------------------------ any scale

// The window's zoomed picture as highlight and pick ask for it.
class ZoomHost final : public ZoomedPictureHost {
 public:
  TZoomedPicture* shown = nullptr;  // null: the fit is shown
  int repaints = 0;
  TZoomedPicture* ShownZoom() override { return shown; }
  void ZoomRepainted() override { ++repaints; }
};

TEST(ShownPicture, PickAndHighlightGoTheWayOfTheScaleShown) {
  const Drawn drawn(SquaresAndIdle(), 400, 300, false);
  std::vector<TLineRow> rows;
  for (std::int64_t i = 1; i <= drawn.rows; ++i)
    rows.push_back(drawn.table[static_cast<std::size_t>(i)]);
  Preview preview(rows);
  TPreviewFields& fields = preview.fields;
  RecordingDesktop desktop;
  TRasterCanvas fit_canvas(400, 300);
  FakeCaret caret;
  Picture picture(400, 300);
  ZoomHost host;
  TZoomedPicture zoom;
  zoom.Store = &drawn.store;
  zoom.View = ZoomedAbout(FitView(drawn.fit), 10.0, 0, 300);
  zoom.Area = picture.area;
  DrawZoomed(SceneOf(zoom, fields), zoom.View, picture.area);
  const TShownPicture shown{fit_canvas, nullptr, &host};

  // Zoomed: 1.9 pixels off contour 1's bottom side picks it by the drawn
  // geometry, though the fit's pixel given lies far from every row; the
  // zoomed picture turns it red.
  host.shown = &zoom;
  const double sx = zoom.View.ScreenX(5.0), sy = zoom.View.ScreenY(0.0);
  PickContour(TPointerAt{sx, sy + 1.9, 399, 0}, desktop, shown, fields, caret);
  EXPECT_EQ(fields.HighlightContour, 1);
  EXPECT_EQ(caret.placed, std::vector<std::int64_t>{3});  // row 2, line 4
  EXPECT_EQ(zoom.DrawnContour, 1);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(picture.At(ScreenPixel(sx), ScreenPixel(sy)), kPixelRed);

  // At the fit: the whole pixel picks by the line table, whatever the exact
  // point; the zoomed picture is not there to follow.
  host.shown = nullptr;
  const TLineRow& side = drawn.table[12];  // contour 3's first side
  PickContour(TPointerAt{0.0, 0.0, (side.X1 + side.X2) / 2, side.Y1}, desktop,
              shown, fields, caret);
  EXPECT_EQ(fields.HighlightContour, 3);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(zoom.DrawnContour, 1);

  // Zoomed again with a whole drawing coming: the caret's line is
  // highlighted in the fields and on the fit, and the zoomed picture is
  // left to that drawing.
  host.shown = &zoom;
  zoom.RedrawComing = true;
  const std::vector<std::uint32_t> before = picture.bits;
  HighlightCaretLine(3, desktop, shown, fields);  // row 2's line
  EXPECT_EQ(fields.HighlightLine, 4);
  EXPECT_EQ(fields.HighlightContour, 0);
  EXPECT_EQ(picture.bits, before);
  EXPECT_EQ(host.repaints, 1);
  // Without it, the zoomed picture follows: contour 1 back to black, the
  // caret's line red.
  zoom.RedrawComing = false;
  HighlightCaretLine(2, desktop, shown, fields);  // row 1's line: idle
  HighlightCaretLine(3, desktop, shown, fields);
  EXPECT_EQ(zoom.DrawnLine, 4);
  EXPECT_EQ(zoom.DrawnContour, 0);
  EXPECT_EQ(host.repaints, 3);
  EXPECT_EQ(picture.At(ScreenPixel(sx), ScreenPixel(sy)), kPixelRed);
}

// ------------------------------------------------------------ arcs

// Arcs traced into the store as the trace writes them: a hole of R = 2.5
// (16 chords) around (10, 10) and a hole of R = 1 around (30, 10), which
// the trace writes as one chord of zero length. Every row is contour 1 of
// line 7 (the first hole) or 8 (the second).
struct TracedHoles {
  TSegmentStore store;
  TLineTable table;
  TracedHoles() {
    TTraceRecorder recorder(store, false, 600);
    TMoveInfo info;
    info.Jet = 1;
    info.Contour = 1;
    info.Feed = 600;
    info.LineNo = 7;
    EXPECT_EQ(recorder.ArcMove(info, 3, 2.5, 12.5, 10, 12.5, 10, 10, 10), 16);
    info.LineNo = 8;
    EXPECT_EQ(recorder.ArcMove(info, 2, 1, 31, 10, 31, 10, 30, 10), 1);
    table.Create(store.RowCount());
    for (std::size_t i = 1; i <= store.RowCount(); ++i) {
      table[i].Contour = 1;
      table[i].LineNo = i <= 16 ? 7 : 8;
    }
  }
  TZoomScene Scene(std::int32_t highlight_line = 0) const {
    return TZoomScene{
        store, table,          static_cast<std::int64_t>(store.RowCount()),
        false, highlight_line, 0};
  }
};

// A view of `k` pixels per mm with world (10, 10) at pixel (200, 200).
TZoomView HoleView(double k) {
  TZoomView view;
  view.K = k;
  view.Bx = 200 - 10 * k;
  view.By = 200 + 10 * k;
  return view;
}

TEST(ZoomedArcs, TheStoreKeepsEachArcsCircle) {
  const TracedHoles holes;
  ASSERT_EQ(holes.store.RowCount(), 17u);
  const auto& arcs = holes.store.Arcs();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0].FirstRow, 0u);
  EXPECT_EQ(arcs[0].Rows, 16u);
  EXPECT_EQ(arcs[0].CentreX, 10.0);
  EXPECT_EQ(arcs[0].Radius, 2.5);
  EXPECT_EQ(arcs[0].StartAngle, 0.0);
  EXPECT_DOUBLE_EQ(arcs[0].Step, 6.283185307179586 / 16);
  EXPECT_EQ(arcs[1].FirstRow, 16u);
  EXPECT_EQ(arcs[1].Rows, 1u);
  EXPECT_DOUBLE_EQ(arcs[1].Step, -6.283185307179586);  // clockwise
  // The chunk's box holds both circles, not only their chord points.
  const auto& chunk = holes.store.Chunks()[0];
  EXPECT_LE(chunk.MinX, 7.5f);
  EXPECT_LE(chunk.MinY, 7.5f);
  EXPECT_GE(chunk.MaxX, 31.0f);
  EXPECT_GE(chunk.MaxY, 12.5f);
  // A straight move after an arc is no chord of it.
  TSegmentStore store;
  store.BeginArc(TArcShape{0, 0, 1, 0, 1, 1});
  store.AppendChord(Move(1, 0, 0.54, 0.84));
  store.Append(Move(0.54, 0.84, 5, 5));
  ASSERT_EQ(store.Arcs().size(), 1u);
  EXPECT_EQ(store.Arcs()[0].Rows, 1u);
}

TEST(ZoomedArcs, DrawnSmoothAtTheViewsScale) {
  const TracedHoles holes;
  Picture picture(400, 400);
  // 40 px per mm: the first hole is 100 px in radius, where its 16 chords
  // would stray 1.9 px inside the circle; the second 40 px.
  DrawZoomed(holes.Scene(), HoleView(40), picture.area);
  const auto off_circle = [&](double cx, double r) {
    double worst = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        if (picture.At(x, y) == kPixelWhite) continue;
        const double d = std::hypot(x - cx, y - 200.0);
        if (std::abs(d - r) < 20) worst = std::max(worst, std::abs(d - r));
      }
    return worst;
  };
  EXPECT_LE(off_circle(200, 100), 1.0);
  EXPECT_LE(off_circle(200 + 20 * 40, 40), 1.0);  // out of sight: nothing
  const auto drawn_near = [&](double cx, double r, double angle) {
    const int px = static_cast<int>(std::nearbyint(cx + r * std::cos(angle)));
    const int py = static_cast<int>(std::nearbyint(200 - r * std::sin(angle)));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (picture.At(px + dx, py + dy) != kPixelWhite) return true;
    return false;
  };
  for (int a = 0; a < 720; ++a)
    EXPECT_TRUE(drawn_near(200, 100, a * 3.141592653589793 / 360)) << a;

  // The small hole, in sight: a whole circle from its one chord of zero
  // length.
  Picture small(400, 400);
  TZoomView view = HoleView(40);
  view.Bx -= 20 * 40;  // (30, 10) at pixel (200, 200)
  DrawZoomed(holes.Scene(), view, small.area);
  picture = small;
  EXPECT_LE(off_circle(200, 40), 1.0);
  for (int a = 0; a < 360; ++a)
    EXPECT_TRUE(drawn_near(200, 40, a * 3.141592653589793 / 180)) << a;

  // The caret's line in red covers the hole's pixels exactly.
  Picture red(400, 400);
  DrawZoomed(holes.Scene(7), HoleView(40), red.area);
  int red_pixels = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      EXPECT_NE(red.At(x, y), kPixelBlack) << x << "," << y;
      red_pixels += red.At(x, y) == kPixelRed;
    }
  EXPECT_GT(red_pixels, 500);  // about 4 times the square root of 2 times r
}

TEST(ZoomedArcs, AClickOnTheDrawnArcPicksItsChord) {
  const TracedHoles holes;
  // 200 px per mm: the circle is 500 px in radius, its chords stray up to
  // 9.6 px inside it. A click on the circle halfway between the first two
  // chord points picks the first chord's row.
  const TZoomView view = HoleView(200);
  const double a = 3.141592653589793 / 16;
  const double sx = 200 + 500 * std::cos(a);
  const double sy = 200 - 500 * std::sin(a);
  EXPECT_EQ(RowNear(holes.Scene(), view, sx, sy, 2.0), 1);
  // Where the chord runs, inside the circle, nothing is drawn.
  const double chord = 500 * std::cos(a);
  EXPECT_EQ(RowNear(holes.Scene(), view, 200 + chord * std::cos(a),
                    200 - chord * std::sin(a), 2.0),
            0);
}

// ------------------------------------------------------------ the index

std::vector<TLineRow> RandomRows(std::mt19937& random, int count, bool sorted) {
  std::vector<TLineRow> rows;
  std::int32_t line = 1, contour = 0;
  for (int i = 0; i < count; ++i) {
    TLineRow r;
    if (random() % 3 == 0) line += 1 + static_cast<std::int32_t>(random() % 3);
    if (random() % 9 == 0) ++contour;
    r.LineNo = sorted ? line : static_cast<std::int32_t>(1 + random() % 50);
    r.Contour = random() % 4 == 0 ? 0 : contour;
    if (r.Contour == 0 && random() % 2 == 0) {
      rows.push_back(r);  // a hidden idle move: all pixels 0
      continue;
    }
    r.X1 = static_cast<std::int32_t>(random() % 60);
    r.Y1 = static_cast<std::int32_t>(random() % 60);
    r.X2 = r.X1 + static_cast<std::int32_t>(random() % 7) - 3;
    r.Y2 = r.Y1 + static_cast<std::int32_t>(random() % 7) - 3;
    rows.push_back(r);
  }
  return rows;
}

TEST(LineTableIndex, FindsTheRowsTheScansFind) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    const bool sorted = round % 4 != 3;
    const auto rows =
        RandomRows(random, 1 + static_cast<int>(random() % 2000), sorted);
    Preview slow(rows), fast(rows);
    TLineTableIndex index;
    index.Build(fast.LineTable, fast.LineTableCount);
    ASSERT_TRUE(index.Fits(fast.fields));
    EXPECT_EQ(index.LinesSorted(), sorted);
    testing::RecordingDesktop desktop;
    RecordingCanvas slow_canvas, fast_canvas;
    FakeCaret slow_caret, fast_caret;
    for (int step = 0; step < 30; ++step) {
      if (random() % 2 == 0) {
        const std::int64_t line = random() % 60;
        HighlightCaretLine(line, desktop, slow_canvas, slow.fields);
        HighlightCaretLine(line, desktop, fast_canvas, fast.fields, &index);
      } else {
        const auto x = static_cast<std::int32_t>(random() % 64) - 2;
        const auto y = static_cast<std::int32_t>(random() % 64) - 2;
        PickContour(x, y, desktop, slow_canvas, slow.fields, slow_caret);
        PickContour(x, y, desktop, fast_canvas, fast.fields, fast_caret,
                    &index);
      }
      ASSERT_EQ(slow.HighlightLine, fast.HighlightLine);
      ASSERT_EQ(slow.HighlightContour, fast.HighlightContour);
    }
    EXPECT_EQ(slow_caret.placed, fast_caret.placed);
    EXPECT_EQ(RowsDrawn(slow_canvas.ops, rows),
              RowsDrawn(fast_canvas.ops, rows));
  }
}

TEST(LineTableIndex, AnswersOnlyForItsOwnTable) {
  std::mt19937 random(5);
  Preview preview(RandomRows(random, 300, true));
  TLineTableIndex index;
  index.Build(preview.LineTable, preview.LineTableCount);
  EXPECT_TRUE(index.Fits(preview.fields));
  preview.LineTableCount = 200;  // fewer rows filled
  EXPECT_FALSE(index.Fits(preview.fields));
  // A new trace's table: the highlight still finds its rows, row by row.
  const std::vector<TLineRow> rows = SampleRows();
  preview.Load(rows);
  EXPECT_FALSE(index.Fits(preview.fields));
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
  HighlightCaretLine(9, desktop, canvas, preview.fields, &index);  // line 10
  EXPECT_EQ(RowsDrawn(canvas.ops, rows), (std::vector<RowColor>{{7, clRed}}));
}

}  // namespace
}  // namespace kerflow::testing
