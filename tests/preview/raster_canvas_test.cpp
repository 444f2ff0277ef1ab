// The off-screen raster: lines without their end pixel, clipped to the area.
#include "preview/raster_canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace kerflow {
namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Coloured(const TRasterCanvas& c, TColor colour) {
  Pixels out;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Pixel(x, y) == colour) out.insert({x, y});
    }
  }
  return out;
}

Pixels Line(int x0, int y0, int x1, int y1, int w = 20, int h = 20) {
  TRasterCanvas canvas(w, h);
  canvas.SetPenColor(clBlack);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  return Coloured(canvas, clBlack);
}

// The canvas starts white, so lines drawn in black are the only black pixels the test sees.
TEST(RasterCanvas, LinesLeaveOutTheirEndPixel) {
  EXPECT_EQ(Line(2, 3, 6, 3), (Pixels{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
  EXPECT_EQ(Line(6, 3, 2, 3), (Pixels{{6, 3}, {5, 3}, {4, 3}, {3, 3}}));
  EXPECT_EQ(Line(1, 9, 1, 6), (Pixels{{1, 9}, {1, 8}, {1, 7}}));
  EXPECT_EQ(Line(0, 0, 3, 3), (Pixels{{0, 0}, {1, 1}, {2, 2}}));
  // A zero-length line has only its end pixel, and that pixel is left out, so nothing is drawn.
  EXPECT_EQ(Line(5, 5, 5, 5), Pixels{});
  // Bresenham's choice, ties towards the start.
  EXPECT_EQ(Line(0, 0, 4, 2), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  // A steep line steps once in y per pixel: for y 0 to 4, x goes 0, 0, 1, 1, 2, and the end (2, 5)
  // is left out.
  EXPECT_EQ(Line(0, 0, 2, 5), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
}

TEST(RasterCanvas, LinesAreClippedExactlyEvenFromFarAway) {
  // The visible part of a line is the same pixels as the whole line's.
  const Pixels whole = Line(-30, -7, 40, 26, 100, 100);
  // Keep only the whole line's pixels that fall in the window x 30..49, y 7..26, and shift them to
  // that window's origin.
  Pixels inside;
  for (const auto& p : whole) {
    if (p.first >= 30 && p.second >= 7 && p.first < 50 && p.second < 27) {
      inside.insert({p.first - 30, p.second - 7});
    }
  }
  // This line is the first one moved by (-30, -7), so its pixels on a 20 by 20 canvas must be
  // exactly the window's pixels. Clipping may not change where the walk rounds.
  EXPECT_EQ(Line(-60, -14, 10, 19), inside);
  // From beyond the integer walk's reach.
  const Pixels far = Line(-2000000000, 5, 10, 5);
  EXPECT_EQ(far.size(), 10u);
  EXPECT_TRUE(far.count({9, 5}));
  EXPECT_FALSE(far.count({10, 5}));
  // Here each coordinate spans four billion, more than a 32-bit int holds. The visible part is the
  // diagonal (0, 0) to (19, 19): 20 pixels.
  EXPECT_EQ(Line(-2000000000, -2000000000, 2000000000, 2000000000).size(), 20u);
}

TEST(RasterCanvas, EllipseOutlineWithinItsRectangle) {
  TRasterCanvas canvas(30, 30);
  canvas.SetPenColor(clRed);
  canvas.Ellipse(10, 10, 16, 16);
  const Pixels red = Coloured(canvas, clRed);
  ASSERT_FALSE(red.empty());
  for (const auto& p : red) {
    EXPECT_GE(p.first, 10);
    EXPECT_LT(p.first, 16);
    EXPECT_GE(p.second, 10);
    EXPECT_LT(p.second, 16);
  }
  // One point on each side of the outline: left column 10, right column 15, top row 10, bottom row
  // 15. The right and bottom edges of the rectangle are exclusive.
  for (const auto& p : Pixels{{10, 12}, {15, 13}, {12, 10}, {13, 15}}) {
    EXPECT_TRUE(red.count(p)) << p.first << "," << p.second;
  }
  EXPECT_EQ(canvas.Pixel(12, 12), clWhite);
  // The brush clears the inside of a later, smaller ellipse.
  canvas.SetPenColor(clBlack);
  canvas.MoveTo(0, 13);
  canvas.LineTo(30, 13);
  canvas.SetPenColor(clRed);
  canvas.Ellipse(9, 9, 17, 17);
  // Inside the larger ellipse the black line is painted over, while outside it, at x 20, the line
  // keeps its colour.
  EXPECT_EQ(canvas.Pixel(13, 13), clWhite);
  EXPECT_EQ(canvas.Pixel(20, 13), clBlack);
}

TEST(RasterCanvas, RemovePictureTakesTheNewSize) {
  TRasterCanvas canvas(10, 10);
  canvas.SetPenColor(clBlue);
  canvas.MoveTo(0, 0);
  canvas.LineTo(5, 0);
  EXPECT_EQ(canvas.Pixel(0, 0), clBlue);
  // The new size is only recorded: the raster keeps its old width until RemovePicture reallocates
  // it at 40 by 20 and clears it to white.
  canvas.SetControlSize(40, 20);
  EXPECT_EQ(canvas.Width(), 10);
  canvas.RemovePicture();
  EXPECT_EQ(canvas.Width(), 40);
  EXPECT_EQ(canvas.Height(), 20);
  EXPECT_EQ(canvas.Pixel(0, 0), clWhite);
}

}  // namespace
}  // namespace kerflow
