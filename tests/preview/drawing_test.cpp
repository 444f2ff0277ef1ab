// The view fit and the drawing of the trace into the canvas.
#include "preview/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "preview/recording_canvas.h"

namespace kerflow {
namespace {

using Kind = TCanvasOp::TKind;

TExtents Extents(double min_x, double min_y, double max_x, double max_y) {
  TExtents e;
  e.TakeIn(min_x, min_y);
  e.TakeIn(max_x, max_y);
  return e;
}

TEST(ViewFit, HundredByFiftyInFiveHundredSquare) {
  const TViewFit fit = ComputeViewFit(Extents(0, 0, 100, 50), 500, 500);
  EXPECT_DOUBLE_EQ(fit.Scale, 4.9);
  EXPECT_EQ(fit.BaseY, 496);
  int x = -1;
  int y = -1;
  ASSERT_TRUE(MapPoint(fit, 0, 0, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 496);
  ASSERT_TRUE(MapPoint(fit, 100, 50, x, y));
  EXPECT_EQ(x, 490);
  EXPECT_EQ(y, 251);
}

TEST(ViewFit, ZeroWidthUsesScaleOne) {
  const TViewFit fit = ComputeViewFit(Extents(20, 0, 20, 100), 500, 500);
  EXPECT_DOUBLE_EQ(fit.Scale, 0.98);  // min(1.0, 5.0) * 0.98
  int x0, y0, x1, y1;
  ASSERT_TRUE(MapPoint(fit, 20, 0, x0, y0));
  ASSERT_TRUE(MapPoint(fit, 20, 100, x1, y1));
  EXPECT_EQ(y0 - y1, 98);
  EXPECT_EQ(x0, 0);
  // Below 0.1 mm a size counts as none.
  EXPECT_DOUBLE_EQ(ComputeViewFit(Extents(0, 0, 0.1, 0.1), 50, 50).Scale, 0.98);
  EXPECT_DOUBLE_EQ(ComputeViewFit(Extents(0, 0, 0.2, 0.2), 50, 50).Scale,
                   245.0);
}

TEST(ViewFit, PixelsRoundHalfToEven) {
  TViewFit fit;
  fit.Scale = 1.0;
  fit.BaseY = 100;
  int x, y;
  ASSERT_TRUE(MapPoint(fit, 2.5, 0.5, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 100);  // 99.5 goes to the even 100
  ASSERT_TRUE(MapPoint(fit, 3.5, -0.5, x, y));
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 100);  // 100.5 too
  EXPECT_FALSE(MapPoint(fit, 3e9, 0, x, y));
  EXPECT_FALSE(MapPoint(fit, 0, -3e9, x, y));
}

// Pixels are rounded without a call of nearbyint: the same whole numbers
// for halves, near-halves, large values and the ends of the int range.
TEST(ViewFit, PixelsRoundAsNearbyintDoes) {
  TViewFit fit;
  fit.MinX = 0.0;
  fit.Scale = 1.0;
  fit.BaseY = 0;
  std::vector<double> values = {0.49999999999999994,
                                -0.49999999999999994,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                4503599627370495.5,
                                4503599627370497.0,
                                2147483647.5,
                                2147483646.5,
                                -2147483648.5,
                                -2147483647.5,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::quiet_NaN()};
  for (int k = -3000; k <= 3000; ++k) values.push_back(k * 0.25);
  for (double v : values) {
    int x = 12345;
    int y = 0;
    const double expected = std::nearbyint(v);
    const bool fits = expected >= std::numeric_limits<int>::min() &&
                      expected <= std::numeric_limits<int>::max();
    ASSERT_EQ(MapPoint(fit, v, 0.0, x, y), fits) << v;
    if (fits) {
      EXPECT_EQ(x, static_cast<int>(expected)) << v;
    }
  }
}

TEST(OriginMarker, ThreeRingsAroundTheOriginOrTheFallbackCorner) {
  TRecordingCanvas canvas(500, 300);
  DrawOriginMarker(ComputeViewFit(Extents(-10, -20, 90, 30), 500, 300), canvas);
  // Scale = min(5, 6) * 0.98 = 4.9: the origin at (49, 296 - 98).
  std::vector<TCanvasOp> want = {
      TCanvasOp::Make(Kind::kFillRect, 0, 0, 500, 300),
      TCanvasOp::Make(Kind::kSetPenColor),
      TCanvasOp::Make(Kind::kMoveTo, 49, 198),
      TCanvasOp::Make(Kind::kEllipse, 46, 195, 52, 201),
      TCanvasOp::Make(Kind::kEllipse, 47, 196, 51, 200),
      TCanvasOp::Make(Kind::kEllipse, 48, 197, 50, 199),
  };
  want[1].Color = clRed;
  for (std::size_t i = 2; i < want.size(); ++i) want[i].Color = clRed;
  want[0].Color = clBlack;  // the pen before the marker
  EXPECT_EQ(canvas.Ops(), want);

  // An origin far out of the integer range: the corner instead.
  TRecordingCanvas far(500, 300);
  DrawOriginMarker(ComputeViewFit(Extents(1e12, 0, 1e12 + 100, 50), 500, 300),
                   far);
  const auto& ops = far.Ops();
  ASSERT_EQ(ops.size(), 5u);
  const int base = 296;
  EXPECT_EQ(ops[2].Kind, Kind::kEllipse);
  EXPECT_EQ((std::vector<int>{ops[2].A, ops[2].B, ops[2].C, ops[2].D}),
            (std::vector<int>{1, base - 7, 7, base - 1}));
  EXPECT_EQ((std::vector<int>{ops[3].A, ops[3].B, ops[3].C, ops[3].D}),
            (std::vector<int>{2, base - 6, 6, base - 2}));
  EXPECT_EQ((std::vector<int>{ops[4].A, ops[4].B, ops[4].C, ops[4].D}),
            (std::vector<int>{3, base - 5, 5, base - 3}));
}

// No point entered the extents: they stay at 1e21 and -1e21, the origin's
// pixel lies far out of the integer range, and the marker takes the corner,
// whatever fit the segments are drawn with.
TEST(OriginMarker, NoPointInTheExtentsMarksTheFallbackCorner) {
  for (const auto& [width, height] :
       {std::pair{500, 300}, std::pair{800, 600}}) {
    TRecordingCanvas canvas(width, height);
    DrawOriginMarker(ComputeViewFit(TExtents{}, width, height), canvas);
    const int base = height - 4;
    std::vector<TCanvasOp> want = {
        TCanvasOp::Make(Kind::kFillRect, 0, 0, width, height),
        TCanvasOp::Make(Kind::kSetPenColor),
        TCanvasOp::Make(Kind::kEllipse, 1, base - 7, 7, base - 1),
        TCanvasOp::Make(Kind::kEllipse, 2, base - 6, 6, base - 2),
        TCanvasOp::Make(Kind::kEllipse, 3, base - 5, 5, base - 3),
    };
    want[0].Color = clBlack;
    for (std::size_t i = 1; i < want.size(); ++i) want[i].Color = clRed;
    EXPECT_EQ(canvas.Ops(), want) << width << "x" << height;
  }
}

}  // namespace
}  // namespace kerflow
