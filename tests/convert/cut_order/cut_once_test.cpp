// Every stretch of a drawing cut once: pieces drawn over one another are
// cut as their union, pieces that meet in the drawing meet in the program
// whatever the rounding, a pierce always cuts something, and crowded
// drawings stay correct.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/overlaps.h"
#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/report_text.h"
#include "tests/convert/convert_fixture.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::ArcPath;
using testing::CirclePath;
using testing::LinePath;
using testing::Polyline;
using testing::SquarePath;
using testing::XY;

constexpr double kPi = kTwoPi / 2;

TCutOrderReport ReportOf(std::vector<TPath> paths) {
  TCutOrderReport report;
  OrderForCutting(std::move(paths), {}, report);
  return report;
}

// A quarter circle of radius 10 about the origin, as a run of short lines
// whose corners lie `off` outside the circle.
TPath QuarterAsLines(double off, bool reversed) {
  std::vector<XY> points;
  for (int i = 0; i <= 64; ++i) {
    const double a = (reversed ? 64 - i : i) * kPi / 128;
    points.push_back({(10 + off) * std::cos(a), (10 + off) * std::sin(a)});
  }
  return Polyline(points);
}

struct TOverlapCase {
  const char* name;
  std::vector<TPath> paths;
  double cut;      // mm, the union of what is drawn
  double overlap;  // mm left out
  int contours;
};

class Overlaps : public ::testing::TestWithParam<TOverlapCase> {};

TEST_P(Overlaps, AreCutOnceAsTheirUnion) {
  const TOverlapCase& c = GetParam();
  const TCutOrderReport report = ReportOf(c.paths);
  EXPECT_NEAR(report.CutLength, c.cut, 0.05);
  EXPECT_NEAR(report.OverlapLength, c.overlap, 0.05);
  EXPECT_EQ(report.Contours, c.contours);
  EXPECT_EQ(report.Pierces, c.contours);
}

INSTANTIATE_TEST_SUITE_P(
    CutOnce, Overlaps,
    ::testing::Values(
        TOverlapCase{"DuplicateLineRunningBack",
                     {LinePath({0, 0}, {100, 0}), LinePath({100, 0}, {0, 0})},
                     100,
                     100,
                     1},
        TOverlapCase{"CollinearLinesOverlappingInPart",
                     {LinePath({0, 0}, {10, 0}), LinePath({5, 0}, {15, 0})},
                     15,
                     5,
                     1},
        TOverlapCase{"ALineInsideALongerOne",
                     {LinePath({0, 0}, {10, 0}), LinePath({3, 0}, {5, 0})},
                     10,
                     2,
                     1},
        // The longer line drawn second: it is cut on both sides of the
        // short one, and the three join.
        TOverlapCase{"ALongerLineOverAShortOne",
                     {LinePath({3, 0}, {5, 0}), LinePath({0, 0}, {10, 0})},
                     10,
                     2,
                     1},
        TOverlapCase{
            "ArcsOfOneCircleWithOverlappingRanges",
            {ArcPath({10, 0}, {0, 10}, {0, 0}, false),
             ArcPath({7.0710678118654755, 7.0710678118654755},
                     {-7.0710678118654755, 7.0710678118654755}, {0, 0}, false)},
            10 * 3 * kPi / 4,
            10 * kPi / 4,
            1},
        TOverlapCase{
            "AnArcOverPartOfItsCircle",
            {CirclePath({0, 0}, 10), ArcPath({0, 10}, {-10, 0}, {0, 0}, false)},
            10 * kTwoPi,
            10 * kPi / 2,
            1},
        TOverlapCase{
            "ACircleOverAnArcDrawnFirst",
            {ArcPath({0, 10}, {-10, 0}, {0, 0}, false), CirclePath({0, 0}, 10)},
            10 * kTwoPi,
            10 * kPi / 2,
            1},
        // The same curve twice, once as an arc and once, the other way
        // round, as lines a thousandth of a millimetre off it.
        TOverlapCase{"NearIdenticalCurvesRunningOppositeWays",
                     {ArcPath({10, 0}, {0, 10}, {0, 0}, false),
                      QuarterAsLines(0.001, true)},
                     10 * kPi / 2,
                     10 * kPi / 2,
                     1},
        // Neither runs along the other: both are cut whole.
        TOverlapCase{
            "LinesCrossingAtASmallAngle",
            {LinePath({-50, 0}, {50, 0}), LinePath({-50, -2.6}, {50, 2.6})},
            100 + std::hypot(100, 5.2),
            0,
            2},
        TOverlapCase{
            "ParallelLinesFartherApartThanTheTolerance",
            {LinePath({0, 0}, {10, 0}), LinePath({0, 0.05}, {10, 0.05})},
            20,
            0,
            2}),
    [](const ::testing::TestParamInfo<TOverlapCase>& info) {
      return std::string(info.param.name);
    });

TEST(CutOnce, AnOutlineDrawnOverAnotherOneWhereTheyMeetStaysJoined) {
  // A square, and a line from its corner along its bottom and on: what
  // hangs off beyond the square is cut from the corner it leaves.
  const TCutOrderReport report =
      ReportOf({SquarePath({0, 0}, 10), LinePath({0, 0}, {15, 0}),
                LinePath({15, 0}, {15, -5})});
  EXPECT_NEAR(report.CutLength, 40 + 5 + 5, 1e-9);
  EXPECT_NEAR(report.OverlapLength, 10, 1e-9);
  // The square is closed and the run off its corner open: two contours,
  // however the stretch they share is divided.
  EXPECT_EQ(report.Contours, 2);
}

TEST(CutOnce, PiecesTooShortToCutAreNotPiercedButCounted) {
  // A speck of a line, and a circle so small that it cuts 0.063 mm, beside
  // a part: only the part is cut.
  const TCutOrderReport report =
      ReportOf({LinePath({50, 50}, {50.05, 50}), CirclePath({70, 70}, 0.01),
                SquarePath({0, 0}, 10)});
  EXPECT_EQ(report.Contours, 1);
  EXPECT_EQ(report.Pierces, 1);
  EXPECT_EQ(report.Specks, 2);
  EXPECT_NEAR(report.CutLength, 40, 1e-9);
}

TEST(CutOnce, ACrowdedPointKeepsEveryPieceOnce) {
  // Lines from one centre to 200 points around it, each drawn twice, and
  // the rim: every spoke and the rim are cut once, in as few contours as
  // the loose ends allow.
  std::vector<TPath> paths;
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = 0; i < 200; ++i) {
      const double a = i * kTwoPi / 200;
      paths.push_back(LinePath({0, 0}, {100 * std::cos(a), 100 * std::sin(a)}));
    }
  }
  paths.push_back(CirclePath({0, 0}, 100));
  const TCutOrderReport report = ReportOf(paths);
  EXPECT_NEAR(report.CutLength, 200 * 100 + 100 * kTwoPi, 0.5);
  EXPECT_NEAR(report.OverlapLength, 200 * 100, 0.5);
  // Each spoke ends loose on the rim: two spokes through the centre make a
  // contour, and the rim is one of its own.
  EXPECT_EQ(report.Contours, 101);
}

// Spokes through one centre, each looked at beside all drawn before it,
// then a spoke drawn again a hair to the side: no exact repeat, found only
// by looking.
std::vector<TPath> SpokesAndOneDrawnAgain(int spokes) {
  std::vector<TPath> paths;
  for (int i = 0; i < spokes; ++i) {
    const double a = i * kTwoPi / spokes;
    paths.push_back(LinePath({0, 0}, {100 * std::cos(a), 100 * std::sin(a)}));
  }
  paths.push_back(LinePath({100, 0.001}, {0, 0.001}));
  return paths;
}

double CutLengthOf(const std::vector<TPath>& paths) {
  double length = 0;
  for (const TPath& path : paths) {
    ForEachSpan(path, [&](const TSpan& s) { length += LengthOf(s); });
  }
  return length;
}

TEST(CutOnce, PiecesLeftUncheckedOnceTheLooksAreSpentAreCounted) {
  // The same drawing with looks enough, and with a budget spent before the
  // last spoke: it is then kept as drawn, and counted.
  const struct {
    std::size_t budget;
    double overlap;
  } cases[] = {{0, 100}, {200, 0}};
  for (const auto& c : cases) {
    std::vector<TPath> paths = SpokesAndOneDrawnAgain(40);
    TOverlapLooks looks;
    looks.Budget = c.budget;
    const double overlap = RemoveOverlaps(paths, {}, &looks);
    EXPECT_NEAR(overlap, c.overlap, 1e-6) << c.budget;
    EXPECT_EQ(looks.Unchecked > 0, c.budget > 0) << c.budget;
    EXPECT_NEAR(CutLengthOf(paths), 40 * 100 + 100 - c.overlap, 1e-6);
  }
}

// One part of a large drawing: a square, half its bottom drawn again
// backwards, and a half circle inside drawn again as a whole circle.
std::vector<TPath> PartDrawnTwice(double x) {
  return {SquarePath({x, 0}, 10), LinePath({x + 7, 0}, {x + 2, 0}),
          ArcPath({x + 8, 5}, {x + 2, 5}, {x + 5, 5}, false),
          CirclePath({x + 5, 5}, 3)};
}

TEST(CutOnce, ALargeDrawingIsCutOnceAsEachOfItsPartsAlone) {
  // Thousands of parts side by side, tens of thousands of pieces: what is
  // kept of each is what is kept of it on its own, piece by piece.
  constexpr int kParts = 3000;
  std::vector<TPath> drawing;
  for (int k = 0; k < kParts; ++k) {
    for (TPath& path : PartDrawnTwice(20.0 * k)) drawing.push_back(path);
  }
  const double removed = RemoveOverlaps(drawing);
  std::vector<TPath> alone;
  double removed_alone = 0;
  for (int k = 0; k < kParts; ++k) {
    std::vector<TPath> part = PartDrawnTwice(20.0 * k);
    removed_alone += RemoveOverlaps(part);
    for (TPath& path : part) alone.push_back(path);
  }
  EXPECT_NEAR(removed, removed_alone, 1e-6);
  EXPECT_NEAR(removed_alone, kParts * (5 + 3 * kPi), 1e-6);
  ASSERT_EQ(drawing.size(), alone.size());
  for (std::size_t i = 0; i < drawing.size(); ++i) {
    const TPath& a = drawing[i];
    const TPath& b = alone[i];
    ASSERT_EQ(a.Pieces.size(), b.Pieces.size()) << i;
    EXPECT_EQ(a.StartX, b.StartX) << i;
    EXPECT_EQ(a.StartY, b.StartY) << i;
    for (std::size_t j = 0; j < a.Pieces.size(); ++j) {
      EXPECT_EQ(a.Pieces[j].X, b.Pieces[j].X) << i << " " << j;
      EXPECT_EQ(a.Pieces[j].Y, b.Pieces[j].Y) << i << " " << j;
      EXPECT_EQ(a.Pieces[j].Arc, b.Pieces[j].Arc) << i << " " << j;
      EXPECT_EQ(a.Pieces[j].CenterX, b.Pieces[j].CenterX) << i << " " << j;
    }
  }
}

TEST(CutOnce, ALargeDrawingWhoseLooksRunOutIsCheckedUpToThatPieceOnly) {
  // The pieces of a large drawing are looked at in runs, some of them
  // ahead of time; the looks are still spent in the file's order. Wherever
  // the budget runs out, the parts before are cut once and those after as
  // drawn, and the pieces left unchecked are those from there on.
  constexpr int kParts = 1000;
  constexpr int kPiecesPerPart = 7;
  const double part_overlap = 5 + 3 * kPi;
  for (const std::size_t budget : {20'000, 45'000, 105'000, 150'000, 200'000}) {
    std::vector<TPath> drawing;
    for (int k = 0; k < kParts; ++k) {
      for (TPath& path : PartDrawnTwice(20.0 * k)) drawing.push_back(path);
    }
    const double drawn = CutLengthOf(drawing);
    TOverlapLooks looks;
    looks.Budget = budget;
    const double removed = RemoveOverlaps(drawing, {}, &looks);
    ASSERT_GT(looks.Unchecked, 0) << budget;
    ASSERT_LT(looks.Unchecked, kParts * kPiecesPerPart) << budget;
    const std::int64_t first_unchecked =
        kParts * kPiecesPerPart - looks.Unchecked;
    const std::int64_t whole_parts = first_unchecked / kPiecesPerPart;
    EXPECT_GE(removed, whole_parts * part_overlap - 1e-6) << budget;
    EXPECT_LE(removed, (whole_parts + 1) * part_overlap + 1e-6) << budget;
    EXPECT_NEAR(CutLengthOf(drawing), drawn - removed, 1e-6) << budget;
  }
}

TEST(CutOnce, TheReportSaysWhenOverlapsWereNotAllChecked) {
  // So many spokes through one point that the looks run out on their own.
  TCutOrderReport report = ReportOf(SpokesAndOneDrawnAgain(8000));
  EXPECT_GT(report.OverlapsUnchecked, 0);
  EXPECT_NE(CutOrderSummary(report).find(
                ", наложения проверены не полностью (не проверено элементов: " +
                std::to_string(report.OverlapsUnchecked) + ")"),
            std::string::npos);
  report = ReportOf(SpokesAndOneDrawnAgain(40));
  EXPECT_EQ(report.OverlapsUnchecked, 0);
  EXPECT_EQ(CutOrderSummary(report).find("проверены"), std::string::npos);
}

TEST(CutOnce, ConcentricCirclesAndDuplicatesAreSortedOutOnce) {
  std::vector<TPath> paths;
  for (int i = 1; i <= 500; ++i) paths.push_back(CirclePath({0, 0}, i));
  for (int i = 1; i <= 500; ++i) paths.push_back(CirclePath({0, 0}, i));
  const TCutOrderReport report = ReportOf(paths);
  EXPECT_EQ(report.Contours, 500);
  EXPECT_NEAR(report.CutLength, kTwoPi * 500 * 501 / 2, 1);
}

std::string Number(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// An ARC entity from the angles of two points about its centre.
std::string ArcEntity(double cx, double cy, double r, XY from, XY to) {
  const double a0 = std::atan2(from.y - cy, from.x - cx) * 180 / kPi;
  const double a1 = std::atan2(to.y - cy, to.x - cx) * 180 / kPi;
  return "0 ARC|10 " + Number(cx) + "|20 " + Number(cy) + "|40 " + Number(r) +
         "|50 " + Number(a0) + "|51 " + Number(a1) + "|";
}

std::string LineEntity(XY a, XY b) {
  return "0 LINE|10 " + Number(a.x) + "|20 " + Number(a.y) + "|11 " +
         Number(b.x) + "|21 " + Number(b.y) + "|";
}

TEST(CutOnce, ALensWhoseArcsMeetExactlyStaysClosedWhateverTheRounding) {
  // Two circles whose centres and radii round to the program's grid in
  // opposite directions: worked out from the rounded centre and radius,
  // the arcs' ends would miss each other by 0.0224 mm.
  const double x1 = 0.005, y1 = 0, r1 = 50.005;
  const double x2 = 59.995, y2 = 0, r2 = 50.007;
  const double d = std::hypot(x2 - x1, y2 - y1);
  const double a = (d * d - r2 * r2 + r1 * r1) / (2 * d);
  const double h = std::sqrt(r1 * r1 - a * a);
  const double ux = (x2 - x1) / d, uy = (y2 - y1) / d;
  const XY top{x1 + a * ux - h * uy, y1 + a * uy + h * ux};
  const XY bottom{x1 + a * ux + h * uy, y1 + a * uy - h * ux};
  const std::string lens =
      ArcEntity(x1, y1, r1, bottom, top) + ArcEntity(x2, y2, r2, top, bottom);
  const std::string hole =
      LineEntity({25, -5}, {35, -5}) + LineEntity({35, -5}, {35, 5}) +
      LineEntity({35, 5}, {25, 5}) + LineEntity({25, 5}, {25, -5});
  for (const bool full_geometry : {false, true}) {
    testing::Conversion out;
    TConvertParams params = testing::MachineParams();
    params.CutOrder = true;
    params.FullGeometry = full_geometry;
    testing::Convert(testing::EntitiesDxf(lens + hole), out, params);
    ASSERT_FALSE(out.failed);
    // The hole, then the lens in one piece around it.
    EXPECT_EQ(out.report.CutOrder.Contours, 2) << full_geometry;
    EXPECT_EQ(out.report.CutOrder.Pierces, 2) << full_geometry;
    std::size_t first_arc = 0;
    std::size_t last_line = 0;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
      if (out.lines[i].find(" G3") != std::string::npos && first_arc == 0)
        first_arc = i;
      if (out.lines[i].find(" G1 X35 Y5") != std::string::npos) last_line = i;
    }
    EXPECT_LT(last_line, first_arc) << "the hole is cut before the lens";
  }
}

TEST(CutOnce, LinesWithAGapUnderTheToleranceAreOneCut) {
  testing::Conversion out;
  TConvertParams params = testing::MachineParams();
  params.CutOrder = true;
  testing::Convert(testing::EntitiesDxf(LineEntity({130.195, 0}, {140.195, 0}) +
                                        LineEntity({140.21, 0}, {150.21, 0})),
                   out, params);
  ASSERT_FALSE(out.failed);
  EXPECT_EQ(out.report.CutOrder.Pierces, 1);
  EXPECT_EQ(out.report.CutOrder.Contours, 1);
}

TEST(CutOnce, ADrawingAThousandKilometresOutIsRefused) {
  testing::Conversion out;
  TConvertParams params = testing::MachineParams();
  params.CutOrder = true;
  testing::Convert(testing::EntitiesDxf(LineEntity({3e9, 0}, {3e9 + 1, 0})),
                   out, params);
  EXPECT_TRUE(out.failed);
  ASSERT_EQ(out.desktop.messages.size(), 1u);
  EXPECT_EQ(out.desktop.messages[0].text.rfind("Слишком большая координата", 0),
            0u);
}

// A spline that runs back over itself, fitted by flat arcs of radii up to
// hundreds of kilometres: where its overlaps end, a part of such an arc
// begins a hair past where the arc stands. It must not go the long way
// round its circle (kilometres of cut for a drawing 0.9 m wide).
TEST(CutOnce, AFlatArcSplitWhereAnOverlapEndsIsNeverCutTheLongWayRound) {
  testing::Conversion out;
  TConvertParams params = testing::MachineParams();
  params.CutOrder = true;
  params.FullGeometry = true;
  testing::Convert(
      testing::ReadFileBytes(std::filesystem::path(KERFLOW_FUZZ_SEEDS_DIR) /
                             "flat_arcs_split_where_overlaps_end.dxf"),
      out, params);
  ASSERT_FALSE(out.failed);
  EXPECT_GT(out.report.CutOrder.CutLength, 1000);
  EXPECT_LT(out.report.CutOrder.CutLength, 5000);
}

}  // namespace
}  // namespace kerflow
