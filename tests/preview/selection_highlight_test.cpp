#include "preview/selection_highlight.h"

#include <gtest/gtest.h>

#include "tests/support/line_canvas.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sample_rows.h"
#include "tests/support/window_fields.h"

namespace kerflow::testing {
namespace {

class HighlightTest : public ::testing::Test {
 protected:
  // Moves the caret to the 1-based program line and returns the rows drawn.
  std::vector<RowColor> MoveCaretTo(std::int64_t line) {
    canvas.ops.clear();
    HighlightCaretLine(line - 1, desktop, canvas, preview.fields);
    return RowsDrawn(canvas.ops, rows);
  }

  std::vector<TLineRow> rows = SampleRows();
  Preview preview{rows};
  testing::RecordingDesktop desktop;
  RecordingCanvas canvas;
};

TEST_F(HighlightTest, CaretLineTurnsItsRunRedAndTheOldLineGoesBack) {
  EXPECT_EQ(MoveCaretTo(6),
            (std::vector<RowColor>{{3, clRed}, {4, clRed}, {5, clRed}}));
  EXPECT_EQ(preview.HighlightLine, 6);

  // The old line goes back in the colour of its first row, then the new one.
  EXPECT_EQ(MoveCaretTo(10),
            (std::vector<RowColor>{
                {3, clBlack}, {4, clBlack}, {5, clBlack}, {7, clRed}}));
  EXPECT_EQ(preview.HighlightLine, 10);

  // Within the same line: back to normal, then red again.
  EXPECT_EQ(MoveCaretTo(10), (std::vector<RowColor>{{7, clBlack}, {7, clRed}}));
}

TEST_F(HighlightTest, IdleLineGoesBackBlue) {
  MoveCaretTo(3);
  EXPECT_EQ(MoveCaretTo(5), (std::vector<RowColor>{{1, clBlue}, {2, clRed}}));
}

TEST_F(HighlightTest, LineWithoutRowsRestoresAndHighlightsNothing) {
  MoveCaretTo(11);
  EXPECT_EQ(MoveCaretTo(7), (std::vector<RowColor>{{8, clBlack}}));
  EXPECT_EQ(preview.HighlightLine, 7);
  // The next move has nothing to restore for line 7.
  EXPECT_EQ(MoveCaretTo(5), (std::vector<RowColor>{{2, clRed}}));
}

TEST_F(HighlightTest, GuardsLeaveEverythingAsItWas) {
  MoveCaretTo(6);
  struct Case {
    const char* what;
    std::int32_t follow, drawn;
    std::int64_t line;
  };
  for (const Case& c :
       {Case{"not following", 0, 1, 10}, Case{"no trace drawn", 1, 0, 10},
        // The count of rows, not of program lines, bounds it.
        Case{"line beyond the rows", 1, 1, 13},
        Case{"far beyond", 1, 1, 1'000'000}}) {
    SCOPED_TRACE(c.what);
    preview.FollowSelection = c.follow;
    preview.TraceDrawn = c.drawn;
    const std::int64_t pumps_before = desktop.pumps;
    EXPECT_TRUE(MoveCaretTo(c.line).empty());
    EXPECT_EQ(preview.HighlightLine, 6);
    EXPECT_EQ(desktop.pumps, pumps_before);
  }
  // Line 8 is still within the 8 rows.
  preview.FollowSelection = 1;
  preview.TraceDrawn = 1;
  EXPECT_EQ(MoveCaretTo(8),
            (std::vector<RowColor>{
                {3, clBlack}, {4, clBlack}, {5, clBlack}, {6, clRed}}));
}

TEST_F(HighlightTest, ContourHighlightIsRepaintedAwayWhileHidden) {
  preview.HighlightContour = 1;
  const std::vector<RowColor> drawn = MoveCaretTo(11);
  EXPECT_EQ(drawn, (std::vector<RowColor>{{1, clBlue},
                                          {2, clBlack},
                                          {3, clBlack},
                                          {4, clBlack},
                                          {5, clBlack},
                                          {6, clBlue},
                                          {7, clBlack},
                                          {8, clBlack},
                                          {9, clBlue},
                                          {10, clBlack},
                                          {11, clBlack},
                                          {12, clBlack},
                                          {8, clRed}}));
  EXPECT_EQ(preview.HighlightContour, 0);
  // Hidden around the full repaint only; the red line is drawn visibly.
  ASSERT_EQ(canvas.ops.size(), 15u);
  EXPECT_EQ(canvas.ops.front().kind, CanvasOp::kHide);
  EXPECT_EQ(canvas.ops[13].kind, CanvasOp::kShow);
  EXPECT_EQ(canvas.hidden, 0);
}

TEST_F(HighlightTest, EventsAreProcessedBeforeEveryRowExaminedOrDrawn) {
  MoveCaretTo(6);
  desktop.pumps = 0;
  MoveCaretTo(10);
  // Restoring line 6: rows 1..3 searched, rows 3..6 drawn or ending the run;
  // line 10: rows 1..7 searched, rows 7..8 drawn or ending the run.
  EXPECT_EQ(desktop.pumps, 3 + 4 + 7 + 2);
}

}  // namespace
}  // namespace kerflow::testing
