// The leads of a program cut to size, found in the line table, and the
// kerf band the zoomed view draws under the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "preview/lead_rows.h"
#include "preview/segment_store.h"
#include "preview/zoomed_preview.h"

namespace kerflow {
namespace {

struct TRow {
  std::int32_t X1, Y1, X2, Y2, Contour, LineNo;
};

TLineTable TableOf(const std::vector<TRow>& rows) {
  TLineTable table;
  table.Create(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRow& r = rows[i];
    table[i + 1] = TLineRow{r.X1, r.Y1, r.X2, r.Y2, r.Contour, r.LineNo};
  }
  return table;
}

struct TLeadCase {
  const char* Name;
  std::vector<TRow> Rows;
  std::vector<bool> Leads;  // by row, from row 1
};

TEST(LeadRows, FirstAndLastMovesOfAClosedRunAreItsLeads) {
  const std::vector<TLeadCase> cases = {
      {"square with leads",
       {{0, 0, 20, 20, 0, 3},  // idle to the pierce
        {20, 20, 25, 25, 1, 6},
        {25, 25, 45, 25, 1, 7},
        {45, 25, 45, 45, 1, 8},
        {45, 45, 25, 25, 1, 9},
        {25, 25, 23, 27, 1, 10}},
       {false, true, false, false, false, true}},
      {"lead-in as an arc of two chords",
       {{20, 20, 22, 24, 1, 6},
        {22, 24, 25, 25, 1, 6},
        {25, 25, 45, 25, 1, 7},
        {45, 25, 25, 25, 1, 8},
        {25, 25, 23, 27, 1, 9}},
       {true, true, false, false, true}},
      {"open chain: its ends do not meet",
       {{0, 0, 10, 0, 1, 4}, {10, 0, 10, 10, 1, 5}, {10, 10, 0, 10, 1, 6}},
       {false, false, false}},
      {"two lines are no lead, contour and lead",
       {{0, 0, 10, 0, 1, 4}, {10, 0, 0, 0, 1, 5}},
       {false, false}},
      {"two runs, the second closed",
       {{0, 0, 10, 0, 1, 4},
        {10, 0, 10, 10, 1, 5},
        {10, 10, 20, 10, 1, 6},
        {30, 30, 31, 31, 2, 9},
        {31, 31, 40, 31, 2, 10},
        {40, 31, 31, 31, 2, 11},
        {31, 31, 30, 32, 2, 12}},
       {false, false, false, true, false, false, true}},
  };
  for (const TLeadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLineTable table = TableOf(c.Rows);
    const std::vector<bool> leads =
        FindLeadRows(table, static_cast<std::int64_t>(c.Rows.size()));
    ASSERT_EQ(leads.size(), c.Rows.size() + 1);
    EXPECT_EQ(std::vector<bool>(leads.begin() + 1, leads.end()), c.Leads);
    // Only the filled rows count: none beyond them is read.
    EXPECT_EQ(FindLeadRows(table, 0).size(), 1u);
  }
}

TEST(KerfBand, CoversThePixelsWithinHalfTheKerfOfTheWorkingPath) {
  TSegmentStore store;
  TMotionStep cut;
  cut.StartX = 10;
  cut.StartY = 50;
  cut.EndX = 90;
  cut.EndY = 50;
  cut.Speed = 10;
  cut.Contour = 1;
  store.Append(cut);
  TMotionStep down = cut;  // then down the right side
  down.StartX = 90;
  down.EndX = 90;
  down.EndY = 10;
  store.Append(down);
  TMotionStep idle = down;  // and back to the left
  idle.StartY = 10;
  idle.EndX = 10;
  idle.Contour = 0;
  store.Append(idle);
  TLineTable table;
  table.Create(3);
  table[1].Contour = 1;
  table[2].Contour = 1;
  table[3].Contour = 0;
  TZoomView view;  // 1 pixel per mm, y down from 100
  view.By = 100;
  std::vector<std::uint32_t> bits(100 * 100, kPixelWhite);
  TPixelArea area{bits.data(), 100, 100, 100};
  const auto at = [&](int x, int y) { return bits[y * 100 + x]; };
  TZoomScene scene{store, table, 3, true, 0, 0};
  scene.BandWidth = 10;  // 5 pixels each side
  DrawZoomed(scene, view, area);
  EXPECT_EQ(at(50, 50), kPixelBlack);  // the path over its band
  EXPECT_EQ(at(50, 45), kPixelBand);
  EXPECT_EQ(at(50, 55), kPixelBand);
  EXPECT_EQ(at(50, 44), kPixelWhite);
  EXPECT_EQ(at(50, 56), kPixelWhite);
  EXPECT_EQ(at(5, 50), kPixelBand);  // round at the ends
  EXPECT_EQ(at(4, 50), kPixelWhite);
  EXPECT_EQ(at(13, 46), kPixelBand);  // 3-4-5 from the start
  EXPECT_EQ(at(6, 46), kPixelWhite);
  EXPECT_EQ(at(90, 70), kPixelBlack);  // between the ends of a side
  EXPECT_EQ(at(95, 70), kPixelBand);
  EXPECT_EQ(at(85, 70), kPixelBand);
  EXPECT_EQ(at(96, 70), kPixelWhite);
  EXPECT_EQ(at(84, 70), kPixelWhite);
  // The idle move gets no band.
  EXPECT_EQ(at(50, 90), kPixelBlue);
  EXPECT_EQ(at(50, 86), kPixelWhite);
  // Without a width, no band at all.
  std::fill(bits.begin(), bits.end(), kPixelWhite);
  scene.BandWidth = 0;
  DrawZoomed(scene, view, area);
  EXPECT_EQ(at(50, 45), kPixelWhite);
}

}  // namespace
}  // namespace kerflow
