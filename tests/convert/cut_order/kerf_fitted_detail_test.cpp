// Parts to size on outlines as a curve fitted to a drawing leaves them:
// detail far below the kerf where the fitted pieces meet must not stop the
// path from being moved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/report_text.h"
#include "tests/convert/cut_order/kerf_checks.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::ClosestApproach;
using testing::Cut;
using testing::kGrid;
using testing::NearestTo;
using testing::XY;

void LineTo(TPath& path, XY to) {
  TPathPiece piece;
  piece.X = to.x;
  piece.Y = to.y;
  path.Pieces.push_back(piece);
}

void ArcTo(TPath& path, XY to, XY centre, bool clockwise) {
  LineTo(path, to);
  path.Pieces.back().Arc = true;
  path.Pieces.back().CenterX = centre.x;
  path.Pieces.back().CenterY = centre.y;
  path.Pieces.back().Clockwise = clockwise;
}

// A bar 30 x 4, anticlockwise from its upper left corner: `right` draws it
// from (0, 0) round its right end to its top edge.
TPath Bar(void (*right)(TPath&)) {
  TPath bar;
  bar.StartX = 0;
  bar.StartY = 4;
  LineTo(bar, {0, 0});
  right(bar);
  LineTo(bar, {0, 4});
  return bar;
}

// The bottom edge of a bar drawn as an arc from (0, 0) to its lowest
// point, and on from there about a centre 0.01 mm aside to its lower right
// corner, near (30, 0).
const XY kBottomCentre{15, 100};
const XY kLowest{15, 100 - std::sqrt(15 * 15 + 100 * 100)};
const XY kTurnedCentre{15.01, 100};
const XY kBottomRight = [] {
  const double r =
      std::hypot(kLowest.x - kTurnedCentre.x, kLowest.y - kTurnedCentre.y);
  const double dx = 30 - kTurnedCentre.x, dy = 0 - kTurnedCentre.y;
  const double d = std::hypot(dx, dy);
  return XY{kTurnedCentre.x + dx * r / d, kTurnedCentre.y + dy * r / d};
}();

struct TDetail {
  const char* What;
  TPath Drawn;
  int SmallFillets;
  double Slack;  // how far the drawn pieces stray from one true outline
  // The outline the cut keeps its distance from, when it is not the drawn
  // one: whiskers have no width, so their tips are no part of the bar.
  std::vector<TPath> Outline = {};
};

std::vector<TDetail> Details() {
  std::vector<TDetail> details;
  // Whiskers of a few microns where pieces meet: straight back to the
  // point, at a slant, and round the corner into the scrap. The bottom
  // edge is two arcs that meet at its lowest point, the second turned by a
  // hair, so that their moved pieces cross there.
  const auto whiskers = [](TPath& bar) {
    ArcTo(bar, kLowest, kBottomCentre, false);
    for (const XY p : {XY{15.0022, kLowest.y},
                       kLowest,
                       {14.9987, kLowest.y + 0.0001},
                       kLowest,
                       {15.0013, kLowest.y - 0.0001},
                       kLowest})
      LineTo(bar, p);
    ArcTo(bar, kBottomRight, kTurnedCentre, false);
    LineTo(bar, {kBottomRight.x + 0.0071, kBottomRight.y - 0.005});
    LineTo(bar, kBottomRight);
    LineTo(bar, {30, 4});
  };
  const auto without_whiskers = [](TPath& bar) {
    ArcTo(bar, kLowest, kBottomCentre, false);
    ArcTo(bar, kBottomRight, kTurnedCentre, false);
    LineTo(bar, {30, 4});
  };
  details.push_back({"whiskers", Bar(whiskers), 0, 0, {Bar(without_whiskers)}});
  // An inner fillet of 0.08 mm turning the bottom edge 30 degrees down,
  // then the outline turns up round the corner: the fillet vanishes and
  // the path turns round the corner outside it.
  details.push_back(
      {"fillet", Bar([](TPath& bar) {
         LineTo(bar, {29.9, 0});
         const double r = 0.08, a = std::acos(-1.0) / 6;
         const XY end{29.9 + r * std::sin(a), -r + r * std::cos(a)};
         ArcTo(bar, end, {29.9, -r}, true);
         LineTo(bar, {30, 0.2});
         LineTo(bar, {30, 4});
       }),
       1, 0});
  // A round corner of 0.155 mm whose arc starts 5 microns off the circle
  // its end gives, as a curve fitted to a tolerance leaves it.
  details.push_back({"arc off its circle", Bar([](TPath& bar) {
                       LineTo(bar, {29.845, 0});
                       ArcTo(bar, {30, 0.15}, {29.845, 0.15}, false);
                       LineTo(bar, {30, 3.85});
                       ArcTo(bar, {29.85, 4}, {29.85, 3.85}, false);
                     }),
                     0, 0.005});
  return details;
}

TEST(KerfFittedDetail, PartIsStillMovedWholeAndComesOutToSize) {
  for (const TDetail& detail : Details()) {
    SCOPED_TRACE(detail.What);
    const std::vector<TPath> drawn = {detail.Drawn};
    TCutOrderReport report;
    const std::vector<TPath> cut = Cut(drawn, 1.5, report);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(report.Kerf.Unmoved.empty()) << KerfSummary(report);
    EXPECT_EQ(report.Kerf.SmallFillets.size(),
              static_cast<std::size_t>(detail.SmallFillets));
    EXPECT_GE(
        ClosestApproach(cut, detail.Outline.empty() ? drawn : detail.Outline),
        0.75 - kGrid - detail.Slack);
    // The bar's sides come out as drawn.
    for (const XY side : {XY{10, 4}, XY{0, 2}, XY{30, 2}})
      EXPECT_NEAR(NearestTo(cut, side.x, side.y), 0.75, kGrid)
          << side.x << " " << side.y;
  }
}

// A part smaller than the kerf whose curved top is drawn as a polyline that
// steps out to each vertex and back before it goes on to the next but one,
// as some programs export a curve: a whisker at every other vertex. Such a
// part is still moved, not cut on its drawn line.
TEST(KerfFittedDetail, CurveThatStepsBackAtEveryOtherVertexIsMoved) {
  // The top from (2, 2) to (0, 2), bulging 0.3 mm up.
  const double r = (1 + 0.3 * 0.3) / (2 * 0.3);
  const XY centre{1, 2.3 - r};
  std::vector<XY> top;
  const double from = std::atan2(2 - centre.y, 2 - centre.x);
  const double to = std::atan2(2 - centre.y, 0 - centre.x);
  const int steps = 150;
  for (int k = 0; k <= steps; ++k) {
    const double a = from + (to - from) * k / steps;
    top.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  top.front() = {2, 2};
  top.back() = {0, 2};
  TPath stepping, clean;
  for (TPath* part : {&stepping, &clean}) {
    LineTo(*part, {2, 0});
    LineTo(*part, top.front());
  }
  for (int k = 0; k + 2 <= steps; k += 2) {
    for (const XY p : {top[k + 1], top[k], top[k + 2]}) LineTo(stepping, p);
    for (const XY p : {top[k + 1], top[k + 2]}) LineTo(clean, p);
  }
  for (TPath* part : {&stepping, &clean}) LineTo(*part, {0, 0});
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut({stepping}, 1.5, report);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(report.Kerf.Unmoved.empty()) << KerfSummary(report);
  EXPECT_GE(ClosestApproach(cut, {clean}), 0.75 - kGrid);
  for (const XY side : {XY{1, 0}, XY{2, 1}, XY{0, 1}, top[steps / 2]})
    EXPECT_NEAR(NearestTo(cut, side.x, side.y), 0.75, kGrid)
        << side.x << " " << side.y;
}

}  // namespace
}  // namespace kerflow
