// Handlers that run while a scan processes events: a new trace replacing the
// table, another caret move, another click.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "edit/line_dump.h"
#include "preview/contour_marks.h"
#include "preview/contour_pick.h"
#include "preview/selection_highlight.h"
#include "tests/support/fake_caret.h"
#include "tests/support/line_canvas.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sample_rows.h"
#include "tests/support/window_fields.h"

namespace kerflow::testing {
namespace {

// One handler under test. prepare sets up the highlight state, and run is the handler during whose
// event pumps another handler may step in. Both get the same preview, desktop, canvas and caret.
struct Scenario {
  const char* what;
  std::function<void(Preview&, testing::RecordingDesktop&, RecordingCanvas&,
                     FakeCaret&)>
      prepare;
  std::function<void(Preview&, testing::RecordingDesktop&, RecordingCanvas&,
                     FakeCaret&)>
      run;
};

std::vector<Scenario> Scenarios() {
  // caret_to and line_red make the same call; the name only tells whether it prepares a red line
  // or is the handler under test. HighlightCaretLine takes a 0-based line, hence line - 1.
  auto caret_to = [](std::int64_t line) {
    return [line](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
                  FakeCaret&) { HighlightCaretLine(line - 1, d, c, p.fields); };
  };
  // A click at canvas coordinates (x, y), which may pick a contour and move the caret.
  auto click = [](std::int32_t x, std::int32_t y) {
    return
        [x, y](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
               FakeCaret& caret) { PickContour(x, y, d, c, p.fields, caret); };
  };
  auto line_red = [](std::int64_t line) {
    return [line](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
                  FakeCaret&) { HighlightCaretLine(line - 1, d, c, p.fields); };
  };
  // Marks a contour as picked by setting the field alone, with no drawing, as if an earlier pick
  // had painted it.
  auto contour_red = [](std::int32_t contour) {
    return [contour](Preview& p, testing::RecordingDesktop&, RecordingCanvas&,
                     FakeCaret&) { p.HighlightContour = contour; };
  };
  return {
      {"caret move restoring a line", line_red(6), caret_to(10)},
      {"caret move after a picked contour", contour_red(1), caret_to(11)},
      {"click replacing a contour", contour_red(1), click(45, 130)},
      {"click walking back over an arc", line_red(11), click(22, 113)},
      {"contour numbers", line_red(6),
       [](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
          FakeCaret&) { WriteContourNumbers(d, c, p.fields); }},
  };
}

// A new table for a new trace, with points the sample never uses.
std::vector<TLineRow> ReplacementRows(std::size_t n) {
  std::vector<TLineRow> rows;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::int32_t>(300 + 3 * i);
    rows.push_back({v, v, v + 1, v + 2, static_cast<std::int32_t>(1 + i / 2),
                    static_cast<std::int32_t>(3 + i)});
  }
  return rows;
}

// At every pump of every scan in turn, a new trace replaces the table: with
// fewer, no or more rows, with the highlights reset as a trace resets them
// or left alone. No scan may read a row that no longer exists (the
// sanitizer build catches such a read), nothing the new table does not hold
// is drawn after the replacement, and the drawing is shown in the end.
TEST(ReentrancyTest, TableReplacedDuringAnyPump) {
  const std::vector<TLineRow> sample = SampleRows();
  for (const Scenario& scenario : Scenarios()) {
    // Zero, two, five and twelve rows: an empty table, and tables both smaller and larger than the
    // sample.
    for (std::size_t new_rows : {0u, 2u, 5u, 12u}) {
      for (bool reset_highlights : {true, false}) {
        for (std::int64_t k = 1;; ++k) {
          SCOPED_TRACE(::testing::Message()
                       << scenario.what << ", " << new_rows << " rows, reset "
                       << reset_highlights << ", pump " << k);
          Preview preview(sample);
          testing::RecordingDesktop desktop;
          RecordingCanvas canvas;
          FakeCaret caret;
          scenario.prepare(preview, desktop, canvas, caret);
          // The ops and pump count from prepare are cleared, so on_pump numbers the pumps of run
          // alone and the checks see only what run draws.
          canvas.ops.clear();
          desktop.pumps = 0;
          const std::vector<TLineRow> replacement = ReplacementRows(new_rows);
          std::size_t ops_before = 0;
          bool replaced = false;
          // At pump k the new trace loads. Without a reset, the old highlight line and contour are
          // put back, so the running scan may find values that point at rows the new table lacks.
          // ops_before marks where drawing after the replacement begins.
          desktop.on_pump = [&](std::int64_t n) {
            if (n != k) return;
            const std::int32_t line = preview.HighlightLine;
            const std::int32_t contour = preview.HighlightContour;
            preview.Load(replacement);
            if (!reset_highlights) {
              preview.HighlightLine = line;
              preview.HighlightContour = contour;
            }
            ops_before = canvas.ops.size();
            replaced = true;
          };
          scenario.run(preview, desktop, canvas, caret);
          if (!replaced) break;  // the scan ended before pump k
          // Every hide the scan issued must have been matched by a show, even though the table
          // changed under it.
          EXPECT_EQ(canvas.hidden, 0);
          const std::vector<CanvasOp> after(canvas.ops.begin() + ops_before,
                                            canvas.ops.end());
          // Each line drawn after the replacement is matched against the new table; a row of 0
          // fails the check.
          for (const auto& [row, color] : RowsDrawn(after, replacement)) {
            EXPECT_NE(row, 0) << "drew a row of the old table";
          }
          for (const CanvasOp& op : after) {
            if (op.kind != CanvasOp::kText) continue;
            bool from_new_table = false;
            for (const TLineRow& r : replacement) {
              // A contour number is drawn 8 pixels above a row's first point. Row (300, 300) would
              // put its number at (300, 292).
              from_new_table |= r.X1 == op.x1 && r.Y1 - 8 == op.y1;
            }
            EXPECT_TRUE(from_new_table) << "number of the old table";
          }
          // Any caret position a click placed must be a line the caret's text still has.
          for (std::int64_t line : caret.placed) {
            EXPECT_LT(line, static_cast<std::int64_t>(caret.LineCount()));
          }
        }
      }
    }
  }
}

TEST(ReentrancyTest, DumpWhileTheTableIsReplaced) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "kerflow_edit_reentrant";
  fs::create_directories(dir);
  // DumpLineTable writes _Lines.txt into this folder, which is why the path ends in a separator.
  const std::string folder = dir.string() + "/";
  for (std::size_t new_rows : {0u, 2u, 12u}) {
    for (std::int64_t k = 1; k <= 8 * 6; ++k) {
      SCOPED_TRACE(::testing::Message() << new_rows << " rows, pump " << k);
      Preview preview(SampleRows());
      testing::RecordingDesktop desktop;
      desktop.on_pump = [&](std::int64_t n) {
        // At pump k the table is replaced under the running dump, which must still succeed and
        // write whole lines.
        if (n == k) preview.Load(ReplacementRows(new_rows));
      };
      EXPECT_TRUE(DumpLineTable(folder, desktop, preview.fields));
      std::ifstream in(folder + "_Lines.txt", std::ios::binary);
      const std::string dump{std::istreambuf_iterator<char>(in), {}};
      // Whole lines only, never more than either table has rows.
      EXPECT_EQ(dump.size() % 62, 0u);
      // The bound is the larger of the two row counts: 8, or 12 for the largest replacement.
      EXPECT_LE(dump.size() / 62, std::max<std::size_t>(8, new_rows));
    }
  }
  // The error_code overload keeps a failed cleanup from throwing after the checks have run.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// A caret move arriving while another pass runs: at whatever row it comes,
// the newest caret line is the one left red, alone.
TEST(ReentrancyTest, NestedCaretMoveWinsOverTheOlderPass) {
  const std::vector<TLineRow> sample = SampleRows();
  // The highlight state before the outer pass starts, plus the pass itself, which is interrupted
  // at pump k.
  struct Start {
    const char* what;
    std::int32_t line, contour;
    std::function<void(Preview&, testing::RecordingDesktop&, RecordingCanvas&,
                       FakeCaret&)>
        outer;
  };
  const Start starts[] = {
      {"caret move from line 3 to 6", 3, 0,
       [](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
          FakeCaret&) { HighlightCaretLine(5, d, c, p.fields); }},
      {"caret move after a pick", 0, 1,
       [](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
          FakeCaret&) { HighlightCaretLine(5, d, c, p.fields); }},
      {"click on contour 2 with contour 1 red", 0, 1,
       [](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
          FakeCaret& caret) { PickContour(45, 130, d, c, p.fields, caret); }},
      {"click on contour 1 with line 10 red", 10, 0,
       [](Preview& p, testing::RecordingDesktop& d, RecordingCanvas& c,
          FakeCaret& caret) { PickContour(22, 113, d, c, p.fields, caret); }},
  };
  for (const Start& start : starts) {
    for (std::int64_t k = 1;; ++k) {
      SCOPED_TRACE(::testing::Message() << start.what << ", pump " << k);
      Preview preview(sample);
      testing::RecordingDesktop desktop;
      RecordingCanvas canvas;
      FakeCaret caret;
      // The drawing as it stands: normal colours, the highlights red.
      std::map<int, TColor> initial = NormalColors(sample);
      for (int r = 1; r <= static_cast<int>(sample.size()); ++r) {
        const TLineRow& row = sample[r - 1];
        if ((start.line != 0 && row.LineNo == start.line) ||
            (start.contour != 0 && row.Contour == start.contour)) {
          initial[r] = clRed;
        }
      }
      preview.HighlightLine = start.line;
      preview.HighlightContour = start.contour;
      bool nested_ran = false;
      desktop.on_pump = [&](std::int64_t n) {
        if (n != k) return;
        nested_ran = true;
        HighlightCaretLine(10, desktop, canvas, preview.fields);  // line 11
      };
      start.outer(preview, desktop, canvas, caret);
      if (!nested_ran) break;
      EXPECT_EQ(preview.HighlightLine, 11);
      EXPECT_EQ(preview.HighlightContour, 0);
      EXPECT_TRUE(caret.placed.empty());
      EXPECT_EQ(canvas.hidden, 0);
      std::map<int, TColor> expected = NormalColors(sample);
      expected[8] = clRed;
      EXPECT_EQ(FinalColors(canvas.ops, sample, initial), expected);
    }
  }
}

}  // namespace
}  // namespace kerflow::testing
