/*
 * Checks that WriteContourNumbers writes each contour's number once, as canvas text near the start
 * of that contour's first segment. It pumps the desktop once per table row and once at the end,
 * and does the writing between a hide and a show of the canvas.
 */
#include "preview/contour_marks.h"

#include <gtest/gtest.h>

#include "tests/support/line_canvas.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/window_fields.h"

namespace kerflow::testing {
namespace {

struct Text {
  int x, y;
  std::string text;
  bool operator==(const Text&) const = default;
};

// Only text ops count, and x1 and y1 are taken as the text's anchor.
std::vector<Text> TextsWritten(const RecordingCanvas& canvas) {
  std::vector<Text> texts;
  for (const CanvasOp& op : canvas.ops) {
    if (op.kind == CanvasOp::kText) texts.push_back({op.x1, op.y1, op.text});
  }
  return texts;
}

TEST(ContourMarksTest, EachContourNumberedOnceAboveItsFirstSegment) {
  // Idle rows between the contours; contour 1 broken by an idle row, which
  // neither gets a number nor starts the contour anew.
  Preview preview({{0, 0, 10, 20, 0, 3},
                   {10, 20, 30, 40, 1, 5},
                   {30, 40, 35, 45, 1, 6},
                   {35, 45, 50, 60, 0, 7},
                   {50, 60, 55, 65, 1, 8},
                   {55, 65, 70, 3, 0, 9},
                   {70, 3, 80, 90, 2, 11},
                   {80, 90, 85, 95, 0, 12},
                   {85, 95, 90, 99, 12, 14},
                   {90, 99, 95, 97, 12, 15}});
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
  WriteContourNumbers(desktop, canvas, preview.fields);
  // Each text sits at its segment's start x and 8 pixels above its start y: 20 gives 12, 3 gives
  // -5 and 95 gives 87. Contour 1's row at (50,60), which comes after the idle row, gets no second
  // number.
  EXPECT_EQ(TextsWritten(canvas),
            (std::vector<Text>{{10, 12, "1"}, {70, -5, "2"}, {85, 87, "12"}}));
  EXPECT_EQ(canvas.ops.front().kind, CanvasOp::kHide);
  EXPECT_EQ(canvas.ops.back().kind, CanvasOp::kShow);
  EXPECT_EQ(canvas.ops.size(), 5u);  // nothing drawn but the numbers
  // The ten rows give ten pumps, and the final pump is the eleventh.
  EXPECT_EQ(desktop.pumps, 11);      // before each row, and at the end
}

TEST(ContourMarksTest, EmptyTableWritesNothing) {
  Preview preview({});
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
  WriteContourNumbers(desktop, canvas, preview.fields);
  EXPECT_TRUE(TextsWritten(canvas).empty());
  // With no rows the canvas is never hidden at all.
  EXPECT_EQ(canvas.hidden, 0);
}

TEST(ContourMarksTest, NumberAboveTheTopmostPixelStaysInRange) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  Preview preview({{0, kMin + 3, 1, 1, 1, 1}});
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
  WriteContourNumbers(desktop, canvas, preview.fields);
  // A start y of kMin+3 less 8 would fall below the int32 range, so the text is expected pinned at
  // kMin rather than wrapped.
  EXPECT_EQ(TextsWritten(canvas), (std::vector<Text>{{0, kMin, "1"}}));
}

}  // namespace
}  // namespace kerflow::testing
