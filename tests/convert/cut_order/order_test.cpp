// The order of cutting: inner contours first at any depth, the nearest
// next contour, starts at the nearest vertex, skipped layers, the figures
// of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::CirclePath;
using testing::FarthestMiss;
using testing::LinePath;
using testing::SquarePath;
using testing::TotalLength;
using testing::XY;

// Where the cut path that starts at or runs through (x, y) comes in the
// order: the first path with a point there.
int PlaceOf(const std::vector<TPath>& ordered, XY point) {
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (const auto& s : testing::SpansOf(ordered[i])) {
      if (DistanceTo(s, point.x, point.y) < 1e-6) return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<TPath> Ordered(std::vector<TPath> paths,
                           const std::vector<std::string>& skip = {}) {
  TCutOrderReport report;
  return OrderForCutting(std::move(paths), skip, report);
}

TEST(CutOrder, ThreeNestingLevelsAreCutInnermostFirstInAnyFileOrder) {
  const std::array<TPath, 3> drawn = {SquarePath({0, 0}, 100),   // frame
                                      SquarePath({10, 10}, 50),  // part
                                      CirclePath({30, 30}, 5)};  // hole
  std::array<int, 3> order = {0, 1, 2};
  do {
    std::vector<TPath> paths;
    for (const int i : order) paths.push_back(drawn[i]);
    const std::vector<TPath> cut = Ordered(paths);
    ASSERT_EQ(cut.size(), 3u);
    const int hole = PlaceOf(cut, {35, 30});
    const int part = PlaceOf(cut, {10, 10});
    const int frame = PlaceOf(cut, {0, 0});
    EXPECT_LT(hole, part) << order[0] << order[1] << order[2];
    EXPECT_LT(part, frame) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CutOrder, AHoleTouchingItsPartIsStillInsideIt) {
  // The circle touches the part's left edge from inside; the diamond's
  // corner lies on its right edge.
  const std::vector<TPath> cut = Ordered(
      {SquarePath({0, 0}, 50), CirclePath({5, 25}, 5),
       testing::Polyline({{50, 25}, {45, 30}, {40, 25}, {45, 20}, {50, 25}})});
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(PlaceOf(cut, {0, 0}), 2);
}

TEST(CutOrder, OfPartsSideBySideTheNearerIsCutFirst) {
  // Three parts in a row, each with a hole, drawn far, near, middle.
  const std::vector<TPath> cut =
      Ordered({SquarePath({220, 0}, 50), CirclePath({245, 25}, 5),
               SquarePath({20, 0}, 50), CirclePath({45, 25}, 5),
               SquarePath({120, 0}, 50), CirclePath({145, 25}, 5)});
  ASSERT_EQ(cut.size(), 6u);
  EXPECT_EQ(PlaceOf(cut, {50, 25}), 0);   // the near hole
  EXPECT_EQ(PlaceOf(cut, {20, 0}), 1);    // the near part
  EXPECT_EQ(PlaceOf(cut, {150, 25}), 2);  // the middle hole
  EXPECT_EQ(PlaceOf(cut, {120, 0}), 3);   // the middle part
  EXPECT_EQ(PlaceOf(cut, {250, 25}), 4);  // the far hole
  EXPECT_EQ(PlaceOf(cut, {220, 0}), 5);   // the far part
}

TEST(CutOrder, OpenChainsComeFirstEvenInsideAPart) {
  const std::vector<TPath> cut =
      Ordered({SquarePath({0, 0}, 50), LinePath({10, 10}, {20, 10})});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(PlaceOf(cut, {15, 10}), 0);
}

TEST(CutOrder, AnOpenChainThatRunsIntoAPartIsCutBeforeIt) {
  // Each chain runs into the part with its ends and middle outside it;
  // cutting it after the part, as drawn, would travel less.
  const double pi = kTwoPi / 2;
  const XY arc_start{100 + 75 * std::cos(-100 * pi / 180),
                     100 + 75 * std::sin(-100 * pi / 180)};
  const struct {
    TPath open;
    XY on_it;
  } cases[] = {
      // A line right through the part.
      {LinePath({200, 25}, {-10, 25}), {100, 25}},
      // An arc across the part's corner at (50, 50), clockwise from -100
      // to 90 degrees round (100, 100).
      {testing::ArcPath(arc_start, {100, 175}, {100, 100}, true), {100, 175}},
  };
  for (const auto& c : cases) {
    const std::vector<TPath> cut = Ordered({SquarePath({0, 0}, 50), c.open});
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(PlaceOf(cut, c.on_it), 0) << c.on_it.x;
  }
}

TEST(CutOrder, AClosedContourStartsAtTheNearestVertexAndKeepsItsDirection) {
  // An open line ends at (70, 70), next to the square's far corner.
  const std::vector<TPath> cut =
      Ordered({SquarePath({50, 50}, 10), LinePath({0, 80}, {70, 70})});
  ASSERT_EQ(cut.size(), 2u);
  const TPath& square = cut[1];
  EXPECT_EQ(square.StartX, 60);
  EXPECT_EQ(square.StartY, 60);
  // Counter-clockwise as drawn: from (60, 60) on to (50, 60).
  EXPECT_EQ(square.Pieces[0].X, 50);
  EXPECT_EQ(square.Pieces[0].Y, 60);
  EXPECT_EQ(square.Pieces.back().X, 60);
  EXPECT_EQ(square.Pieces.back().Y, 60);
}

TEST(CutOrder, AnOpenChainIsCutFromItsNearerEnd) {
  const std::vector<TPath> cut = Ordered({LinePath({0, 90}, {0, 10})});
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].StartY, 10);
  EXPECT_EQ(cut[0].Pieces[0].Y, 90);
}

struct LayerCase {
  const char* drawn_layer;
  const char* skipped;
  bool cut;
};

class SkippedLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(SkippedLayers, AreComparedWithoutRegardToCase) {
  const LayerCase& c = GetParam();
  TCutOrderReport report;
  const std::vector<TPath> cut = OrderForCutting(
      {SquarePath({0, 0}, 10, "CUT"), SquarePath({20, 0}, 10, c.drawn_layer)},
      {"other", c.skipped}, report);
  EXPECT_EQ(cut.size(), c.cut ? 2u : 1u) << c.drawn_layer << " / " << c.skipped;
  EXPECT_EQ(report.Contours, c.cut ? 2 : 1);
}

// What the skipped layers leave out, layer by layer, beside what is cut:
// the window warns when it is most of the drawing.
TEST(CutOrder, TheReportGivesTheLengthEachSkippedLayerLeavesOut) {
  TCutOrderReport report;
  OrderForCutting(
      {SquarePath({0, 0}, 10, "CUT"), SquarePath({20, 0}, 20, "Helper"),
       LinePath({0, 50}, {30, 50}, "DIM"), SquarePath({60, 0}, 5, "HELPER"),
       SquarePath({80, 0}, 5, "OTHER")},
      {"helper", "dim", "unused"}, report);
  ASSERT_EQ(report.SkippedLayers.size(), 2u);
  // Named as first drawn; a layer named in the list but not drawn is not
  // there.
  EXPECT_EQ(report.SkippedLayers[0].Name, "Helper");
  EXPECT_DOUBLE_EQ(report.SkippedLayers[0].CutLength, 80 + 20);
  EXPECT_EQ(report.SkippedLayers[1].Name, "DIM");
  EXPECT_DOUBLE_EQ(report.SkippedLayers[1].CutLength, 30);
  EXPECT_DOUBLE_EQ(report.DrawnLength, 40 + 20);
  EXPECT_DOUBLE_EQ(report.SkippedLength(), 130);

  TCutOrderReport none;
  OrderForCutting({SquarePath({0, 0}, 10, "CUT")}, {"HELPER"}, none);
  EXPECT_TRUE(none.SkippedLayers.empty());
  EXPECT_DOUBLE_EQ(none.DrawnLength, 40);
}

INSTANTIATE_TEST_SUITE_P(
    CutOrder, SkippedLayers,
    ::testing::Values(
        LayerCase{"HELPER", "HELPER", false},
        LayerCase{"Helper", "hELPER", false},
        LayerCase{"helper", " HELPER ", false},
        LayerCase{"0-Frame", "0-FRAME", false},
        // "Осевые" and "ОСЕВЫЕ" in Windows-1251.
        LayerCase{"\xCE\xF1\xE5\xE2\xFB\xE5", "\xCE\xD1\xC5\xC2\xDB\xC5",
                  false},
        // "ёлка" and "ЁЛКА": the letter outside the alphabet's block.
        LayerCase{"\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0", false},
        LayerCase{"HELPER2", "HELPER", true}, LayerCase{"HELPER", "", true},
        LayerCase{"CENTER", "HELPER", true}));

// A closed loop of two half circles round `centre`, counter-clockwise from
// `start` to the opposite point and back.
TPath RoundLoop(XY centre, XY start) {
  TPath loop = testing::ArcPath(
      start, {2 * centre.x - start.x, 2 * centre.y - start.y}, centre, false);
  TPathPiece back = loop.Pieces[0];
  back.X = start.x;
  back.Y = start.y;
  loop.Pieces.push_back(back);
  return loop;
}

struct HeldCase {
  const char* name;
  std::vector<TPath> drawn;
  XY inner;  // a point of the contour to be cut first
  XY outer;  // a point of the contour to be cut after it
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class NestingThatHolds : public ::testing::TestWithParam<HeldCase> {};

TEST_P(NestingThatHolds, CutsTheInnerContourFirst) {
  const HeldCase& c = GetParam();
  const std::vector<TPath> cut = Ordered(c.drawn);
  const int inner = PlaceOf(cut, c.inner);
  const int outer = PlaceOf(cut, c.outer);
  ASSERT_GE(inner, 0) << c.name;
  ASSERT_GE(outer, 0) << c.name;
  EXPECT_LT(inner, outer) << c.name;
}

// A triangle 0.18 mm across with its corner at (x, y).
TPath Speck(XY at) {
  return testing::Polyline(
      {at, {at.x + 0.18, at.y}, {at.x + 0.09, at.y + 0.15}, at});
}

INSTANTIATE_TEST_SUITE_P(
    CutOrder, NestingThatHolds,
    ::testing::Values(
        // Outlines 0.03 apart all round: the smaller one is inside.
        HeldCase{"hugging outlines",
                 {SquarePath({0, 0}, 50), SquarePath({0.03, 0.03}, 49.94)},
                 {25, 0.03},
                 {25, 0}},
        // Two loops touching within 0.0023 are one figure-8 contour; the
        // speck inside a lobe is cut before it.
        HeldCase{"figure-8 side by side",
                 {RoundLoop({10, 10}, {15, 10}),
                  RoundLoop({20.0023, 10}, {15.0023, 10}), Speck({20, 10})},
                 {20.09, 10},
                 {5, 10}},
        HeldCase{"figure-8 one lobe in the other",
                 {RoundLoop({10, 10}, {15, 10}),
                  RoundLoop({12.0023, 10}, {15.0023, 10}), Speck({12, 10})},
                 {12.09, 10},
                 {5, 10}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(CutOrder, TheReportCountsContoursPiercesLengthAndTravel) {
  // A square of four reversed lines: in the file's order every line is a
  // contour of its own.
  const XY a{10, 10}, b{20, 10}, c{20, 20}, d{10, 20};
  TCutOrderReport report;
  const std::vector<TPath> cut = OrderForCutting(
      {LinePath(b, a), LinePath(c, b), LinePath(d, c), LinePath(a, d)}, {},
      report);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(report.Contours, 1);
  EXPECT_EQ(report.Pierces, 1);
  EXPECT_NEAR(report.CutLength, 40, 1e-9);
  EXPECT_NEAR(report.IdleTravel, 2 * std::sqrt(200.0), 1e-9);
  // The file's order is that of the joined contour, begun where it was
  // joined to start: at b, the start of the earliest line.
  EXPECT_NEAR(report.FileOrderIdleTravel, 2 * std::sqrt(500.0), 1e-9);
}

TEST(CutOrder, AContourThatStartsWhereTheLastEndedIsNotPiercedAgain) {
  // A tail from the origin to the corner of a square: the square, a closed
  // contour of its own, starts at that corner.
  TCutOrderReport report;
  OrderForCutting({SquarePath({10, 10}, 10), LinePath({0, 0}, {10, 10})}, {},
                  report);
  EXPECT_EQ(report.Contours, 2);
  EXPECT_EQ(report.Pierces, 1);
}

TEST(CutOrder, LetsTheDesktopProcessEventsWhileItWorks) {
  std::vector<TPath> drawn;
  for (int i = 0; i < 10000; ++i)
    drawn.push_back(CirclePath({(i % 100) * 10.0, (i / 100) * 10.0}, 3));
  int pumped = 0;
  TCutOrderReport report;
  const std::vector<TPath> cut =
      OrderForCutting(drawn, {}, report, [&pumped] { ++pumped; });
  EXPECT_EQ(cut.size(), drawn.size());
  EXPECT_GE(pumped, 4);  // between the steps and within the long ones
}

// Random sheets of parts with holes, loose lines and arcs: every order
// obeys the rule, cuts the drawing, and travels no more than the file's.
TEST(CutOrder, RandomSheetsKeepEveryPromise) {
  std::mt19937 rnd(11);
  std::uniform_real_distribution<double> place(0, 1000);
  std::uniform_real_distribution<double> size(20, 80);
  for (int sheet = 0; sheet < 16; ++sheet) {
    std::vector<TPath> drawn;
    for (int part = 0; part < 30; ++part) {
      const XY low{place(rnd), place(rnd)};
      const double side = size(rnd);
      drawn.push_back(SquarePath(low, side));
      drawn.push_back(
          CirclePath({low.x + side / 2, low.y + side / 2}, side / 5));
      if (part % 3 == 0)
        drawn.push_back(
            LinePath({place(rnd), place(rnd)}, {place(rnd), place(rnd)}));
    }
    std::shuffle(drawn.begin(), drawn.end(), rnd);
    TCutOrderReport report;
    const std::vector<TPath> cut = OrderForCutting(drawn, {}, report);
    EXPECT_LE(report.IdleTravel, report.FileOrderIdleTravel) << sheet;
    // The points come back on the program's 0.01 mm grid.
    EXPECT_NEAR(report.CutLength, TotalLength(drawn), 0.01 * 150) << sheet;
    EXPECT_NEAR(report.CutLength, TotalLength(cut), 1e-6) << sheet;
    EXPECT_LT(FarthestMiss(drawn, cut), 0.02) << sheet;
    EXPECT_EQ(report.Contours, static_cast<std::int64_t>(cut.size()));
  }
}

}  // namespace
}  // namespace kerflow
