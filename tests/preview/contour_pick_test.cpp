/*
 * Drives PickContour, the handler of a click on the preview, and checks which contour it
 * highlights, which rows it redraws in which colour and where it puts the program's caret. A row's
 * fifth field is its contour, with 0 for an idle move, and a Preview wraps the rows as the fields
 * PickContour works on. RecordingCanvas keeps the ops, RowsDrawn turns them into row and colour
 * pairs, and FakeCaret records each placed line and may call back when a line is placed. The
 * fixture tests first run HighlightCaretLine, so that a click has a caret-line highlight to take
 * away.
 */
#include "preview/contour_pick.h"

#include <gtest/gtest.h>

#include <limits>

#include "preview/selection_highlight.h"
#include "tests/support/fake_caret.h"
#include "tests/support/line_canvas.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sample_rows.h"
#include "tests/support/window_fields.h"

namespace kerflow::testing {
namespace {

// The hit test as a whole click sees it: which contour a click picks on a
// table, and on which program line the caret lands.
TEST(PickHitTest, ClicksOnSmallTables) {
  // These limits build a row that spans the whole int32 range.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    std::vector<TLineRow> rows;
    std::int32_t x, y;
    std::int32_t picked;  // contour highlighted afterwards, 0 = none
  };
  const std::vector<TLineRow> diagonal = {{0, 0, 10, 10, 1, 1}};
  const std::vector<TLineRow> diagonal_reversed = {{10, 10, 0, 0, 1, 1}};
  const std::vector<TLineRow> point = {{5, 5, 5, 5, 1, 1}};
  const std::vector<TLineRow> horizontal = {{0, 5, 10, 5, 1, 1}};
  const std::vector<TLineRow> vertical = {{5, 0, 5, 10, 1, 1}};
  // The second row runs one pixel above the first, so (5,6) lies on it and is still within reach
  // of the first.
  const std::vector<TLineRow> near_both = {{0, 0, 10, 10, 1, 1},
                                           {0, 1, 10, 11, 2, 2}};
  // The zero-length idle row and the start of contour 1's row both cover (0,0). The click there
  // picks nothing, so the idle row, met first, decides the outcome.
  const std::vector<TLineRow> hidden_idle_first = {{0, 0, 0, 0, 0, 1},
                                                   {0, 0, 10, 0, 1, 2}};
  // The ends differ by more than 32 bits can hold, yet (0,0) is expected on the line and (0,5) off
  // it.
  const std::vector<TLineRow> huge = {{kMin, kMin, kMax, kMax, 1, 1}};
  // The diagonal cases bound the reach: (5,6) and (0,1) lie about 0.71 from the line and pick,
  // while (0,2) lies 1.41 away and does not. A horizontal row's next pixel row, 1 away, misses
  // too, and the segment's box also limits a hit, so (11,11) on the line's extension misses.
  const Case cases[] = {
      {"(5,6) near the diagonal", diagonal, 5, 6, 1},
      {"(0,1) near the diagonal", diagonal, 0, 1, 1},
      {"(0,2) too far from the diagonal", diagonal, 0, 2, 0},
      {"(11,11) on the line, outside the box", diagonal, 11, 11, 0},
      {"end points count", diagonal, 10, 10, 1},
      {"stored order reversed", diagonal_reversed, 5, 6, 1},
      {"zero length, on it", point, 5, 5, 1},
      {"zero length, beside it", point, 5, 6, 0},
      {"zero length, diagonal neighbour", point, 6, 6, 0},
      {"horizontal, own pixel row", horizontal, 7, 5, 1},
      {"horizontal, next pixel row", horizontal, 7, 6, 0},
      {"horizontal, beyond its end", horizontal, 11, 5, 0},
      {"vertical, own pixel column", vertical, 5, 3, 1},
      {"vertical, next pixel column", vertical, 4, 3, 0},
      {"first row wins over a nearer one", near_both, 5, 6, 1},
      {"only the later row in reach", near_both, 2, 4, 2},
      {"hidden idle row at (0,0) picks nothing", hidden_idle_first, 0, 0, 0},
      {"beside the hidden idle row", hidden_idle_first, 1, 0, 1},
      {"spans beyond 32 bits, on the line", huge, 0, 0, 1},
      {"spans beyond 32 bits, off the line", huge, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preview preview(c.rows);
    testing::RecordingDesktop desktop;
    RecordingCanvas canvas;
    FakeCaret caret;
    PickContour(c.x, c.y, desktop, canvas, preview.fields, caret);
    EXPECT_EQ(preview.HighlightContour, c.picked);
    // A pick places the caret exactly once, and a miss leaves the caret untouched.
    EXPECT_EQ(caret.placed.size(), c.picked != 0 ? 1u : 0u);
    if (c.picked != 0) {
      // The picked contour's rows are the last ones redrawn, in red.
      EXPECT_EQ(RowsDrawn(canvas.ops, c.rows).back().second, clRed);
    }
  }
}

class PickTest : public ::testing::Test {
 protected:
  // The ops are cleared so that each click's redraws are seen alone, mapped by RowsDrawn onto the
  // fixture's rows.
  std::vector<RowColor> Click(std::int32_t x, std::int32_t y) {
    canvas.ops.clear();
    PickContour(x, y, desktop, canvas, preview.fields, caret);
    return RowsDrawn(canvas.ops, rows);
  }

  std::vector<TLineRow> rows = SampleRows();
  Preview preview{rows};
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
  FakeCaret caret;
};

TEST_F(PickTest, ClickTakesLineHighlightAwayAndPicksFromTheRunStart) {
  // HighlightCaretLine takes the caret's zero-based line, while HighlightLine holds the one-based
  // line number.
  HighlightCaretLine(5, desktop, canvas, preview.fields);  // line 6 red
  std::vector<std::int32_t> follow_when_placed;
  // Records FollowSelection at the moment the caret is moved.
  caret.on_place = [&](std::int64_t) {
    follow_when_placed.push_back(preview.FollowSelection);
  };

  // A click on the arc's middle chord (row 4) picks contour 1.
  EXPECT_EQ(Click(25, 107), (std::vector<RowColor>{{3, clBlack},
                                                   {4, clBlack},
                                                   {5, clBlack},
                                                   {2, clRed},
                                                   {3, clRed},
                                                   {4, clRed},
                                                   {5, clRed}}));
  EXPECT_EQ(preview.HighlightLine, 0);
  EXPECT_EQ(preview.HighlightContour, 1);
  // The caret goes to the line of the contour's first row (line 5), placed
  // while the window does not follow the caret.
  EXPECT_EQ(caret.placed, (std::vector<std::int64_t>{4}));
  // Following is 0 while the caret is placed and 1 afterwards.
  EXPECT_EQ(follow_when_placed, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(preview.FollowSelection, 1);
  // The recolouring is done with the drawing hidden.
  EXPECT_EQ(canvas.ops[3].kind, CanvasOp::kHide);
  EXPECT_EQ(canvas.ops.back().kind, CanvasOp::kShow);

  // The next contour: the old one's run goes black, the new one red.
  EXPECT_EQ(Click(45, 130), (std::vector<RowColor>{{2, clBlack},
                                                   {3, clBlack},
                                                   {4, clBlack},
                                                   {5, clBlack},
                                                   {7, clRed},
                                                   {8, clRed}}));
  EXPECT_EQ(caret.placed.back(), 9);
  EXPECT_EQ(preview.HighlightContour, 2);
}

TEST_F(PickTest, ClicksThatPickNothingLeaveContourAndCaret) {
  struct Case {
    const char* what;
    std::int32_t x, y;
  };
  for (const Case& c :
       {Case{"the red contour again", 40, 120}, Case{"an idle move", 30, 115},
        Case{"empty paper", 300, 300}}) {
    SCOPED_TRACE(c.what);
    HighlightCaretLine(2, desktop, canvas, preview.fields);  // line 3 red
    // Set by hand so that the first case clicks on a contour that is already red.
    preview.HighlightContour = 2;
    // Only the line highlight is taken away, in its normal colour.
    EXPECT_EQ(Click(c.x, c.y), (std::vector<RowColor>{{1, clBlue}}));
    EXPECT_EQ(preview.HighlightLine, 0);
    EXPECT_EQ(preview.HighlightContour, 2);
    EXPECT_TRUE(caret.placed.empty());
    // No contour is recoloured, so the canvas is never hidden.
    EXPECT_EQ(canvas.hidden, 0);
  }
}

TEST_F(PickTest, EmptyTableChangesNothing) {
  // Load replaces the preview's rows, while the fixture's rows keep the sample and serve only
  // RowsDrawn.
  preview.Load({});
  EXPECT_TRUE(Click(0, 0).empty());
  // Not even a hide and show are recorded.
  EXPECT_TRUE(canvas.ops.empty());
  EXPECT_TRUE(caret.placed.empty());
}

TEST_F(PickTest, CaretStaysInsideAnEditedText) {
  struct Case {
    const char* what;
    std::int64_t text_lines;
    std::int64_t expected;
  };
  // Contour 2 starts on line 10 of the traced text.
  for (const Case& c :
       {Case{"text long enough", 10, 9}, Case{"text cut down to 3 lines", 3, 2},
        Case{"text emptied", 0, 0}}) {
    SCOPED_TRACE(c.what);
    // Reset so that each click picks contour 2 afresh instead of hitting a contour that is already
    // red.
    preview.HighlightContour = 0;
    FakeCaret short_caret(c.text_lines);
    PickContour(45, 130, desktop, canvas, preview.fields, short_caret);
    // The line is held inside the text: 9 for ten lines, 2 for three lines, and 0 rather than -1
    // for an empty text.
    EXPECT_EQ(short_caret.placed, (std::vector<std::int64_t>{c.expected}));
  }
}

TEST_F(PickTest, CaretPlacedByThePickIsNotFollowed) {
  // The real window reports its own caret move as a selection change.
  caret.on_place = [&](std::int64_t line) {
    // Calls back into the highlight from inside the placement, as the window does.
    HighlightCaretLine(line, desktop, canvas, preview.fields);
  };
  EXPECT_EQ(Click(45, 130), (std::vector<RowColor>{{7, clRed}, {8, clRed}}));
  EXPECT_EQ(preview.HighlightContour, 2);
  // The inner call changed nothing, because following was off while the caret was placed.
  EXPECT_EQ(preview.HighlightLine, 0);

  // The operator's next caret move does take the contour away.
  canvas.ops.clear();
  HighlightCaretLine(4, desktop, canvas, preview.fields);
  EXPECT_EQ(preview.HighlightContour, 0);
  EXPECT_EQ(preview.HighlightLine, 5);
}

}  // namespace
}  // namespace kerflow::testing
