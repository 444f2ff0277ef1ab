// The conversion with the operator's full geometry: block references,
// extrusion directions, ellipses, splines and fitted polylines, checked
// against their analytic shapes; plain drawings as the standard mode
// writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "convert/geometry/conic.h"
#include "convert/geometry/placement.h"
#include "tests/convert/convert_fixture.h"
#include "tests/convert/program_cuts.h"

namespace kerflow::testing {
namespace {

constexpr double kPi = 3.141592653589793;
// 0.02 of fitting and the rounding of a point to 0.01.
constexpr double kCutTolerance = 0.02 + 0.00708;

TConvertParams Full() {
  TConvertParams p = MachineParams();
  p.FullGeometry = true;
  return p;
}

std::string Drawing(std::string_view blocks, std::string_view entities) {
  return PairsText("0 SECTION|2 BLOCKS") + PairsText(blocks) +
         PairsText("0 ENDSEC|0 SECTION|2 ENTITIES") + PairsText(entities) +
         PairsText("0 ENDSEC|0 EOF");
}

// The 1-based number of the n-th line that reads `text` exactly.
int LineOf(const std::string& dxf, std::string_view text, int n = 1) {
  int line = 0;
  std::size_t pos = 0;
  while (pos <= dxf.size()) {
    const auto end = dxf.find('\n', pos);
    ++line;
    if (std::string_view(dxf).substr(pos, end - pos) == text && --n == 0)
      return line;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return -1;
}

TEST(FullGeometry, PlainDrawingsComeOutAsTheStandardModeWritesThem) {
  const char* drawings[] = {
      "0 LINE|10 10|20 10|11 20|21 10",
      "0 CIRCLE|10 50|20 50|40 10",
      "0 ARC|10 0|20 0|40 10|50 0|51 90",
      "0 ARC|10 0|20 0|40 10|50 90|51 0",
      "0 ARC|10 3.175|20 9.525|40 7.3|50 33.3|51 271.5",
      // Equal angles: a full circle from the start angle.
      "0 ARC|10 3.175|20 9.525|40 7.3|50 45|51 45",
      "0 LWPOLYLINE|70 1|10 10|20 10|10 60|20 10|42 1|10 60|20 60|10 10|20 60",
      "0 POLYLINE|70 0|0 VERTEX|10 10|20 10|42 0.41421356237309503|"
      "0 VERTEX|10 40|20 10|42 -2.414213562373095|0 VERTEX|10 40|20 40|"
      "0 VERTEX|10 10|20 40|0 SEQEND",
      "0 LINE|10 0|20 0|11 5|21 0|0 LINE|10 5|20 0|11 5|21 5|"
      "0 ARC|10 2.5|20 5|40 2.5|50 0|51 180",
  };
  for (const char* entities : drawings) {
    Conversion standard, full;
    Convert(EntitiesDxf(entities), standard);
    Convert(EntitiesDxf(entities), full, Full());
    EXPECT_FALSE(full.failed) << entities;
    EXPECT_EQ(full.lines, standard.lines) << entities;
  }
}

// On the program's grid, under the one rule cut-ready order also follows:
// what vanishes is left out, and what the rounding turns round is cut
// straight, never written as an arc a controller would refuse or cut as a
// whole circle.
TEST(FullGeometry, PiecesTheRoundingSpoilsAreLeftOutOrCutStraight) {
  struct Case {
    const char* entities;
    std::vector<std::string> body;
    const char* blocks = nullptr;  // a drawing with these blocks
  };
  const Case cases[] = {
      // A sliver of an arc and a line of no length: nothing to cut, and no
      // idle move to them either.
      {"0 ARC|10 0|20 0|40 10|50 0|51 0.01|0 LINE|10 5|20 5|11 5|21 5",
       SplitBlocks("N3 M30")},
      // All but a whole turn: its ends meet in the rounding, a full circle.
      {"0 ARC|10 0|20 0|40 10|50 0|51 359.9999",
       SplitBlocks("N3 G1 X10 Y0 F6000|N4 M3|N5 G4 P4320|"
                   "N6 G3 X10 Y0 I0 J0 F600|N7 G4 P1230|N8 M5|"
                   "N9 G1 X0 Y0 F6000|N10 M30")},
      // Turned a quarter by its reference, an arc is placed exactly and
      // rounded only when written. This one, about (1.004, 1.003) from 180
      // to 330 degrees, starts on its own centre once rounded: radius 0 at
      // its start, 0.01 at its end.
      {"0 INSERT|2 T|10 0|20 0|50 90",
       SplitBlocks("N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|"
                   "N6 G1 X1.01 Y1 F600|N7 G4 P1230|N8 M5|"
                   "N9 G1 X0 Y0 F6000|N10 M30"),
       "0 BLOCK|2 T|10 0|20 0|"
       "0 ARC|10 1.003|20 -1.004|40 0.0055|50 90|51 240|0 ENDBLK"},
      // About (1.003, 1.003) from 330 to 350 degrees: its rounded ends line
      // up with its rounded centre, and it would turn a whole circle
      // instead of a twentieth of one.
      {"0 INSERT|2 T|10 0|20 0|50 90",
       SplitBlocks("N3 G1 X1.01 Y1 F6000|N4 M3|N5 G4 P4320|"
                   "N6 G1 X1.02 Y1 F600|N7 G4 P1230|N8 M5|"
                   "N9 G1 X0 Y0 F6000|N10 M30"),
       "0 BLOCK|2 T|10 0|20 0|"
       "0 ARC|10 1.003|20 -1.003|40 0.013|50 240|51 260|0 ENDBLK"},
      // About (1.004, 1.003) from 0 to 200 degrees: it keeps its way round
      // on the grid, but ends on its own rounded centre.
      {"0 INSERT|2 T|10 0|20 0|50 90",
       SplitBlocks("N3 G1 X1.01 Y1 F6000|N4 M3|N5 G4 P4320|"
                   "N6 G1 X1 Y1 F600|N7 G4 P1230|N8 M5|"
                   "N9 G1 X0 Y0 F6000|N10 M30"),
       "0 BLOCK|2 T|10 0|20 0|"
       "0 ARC|10 1.003|20 -1.004|40 0.004|50 -90|51 110|0 ENDBLK"},
      // From 210 to 150 degrees its rounded ends meet on its rounded
      // centre: a whole circle of no radius, nothing to cut.
      {"0 INSERT|2 T|10 0|20 0|50 90", SplitBlocks("N3 M30"),
       "0 BLOCK|2 T|10 0|20 0|"
       "0 ARC|10 1.003|20 -1.004|40 0.004|50 120|51 60|0 ENDBLK"},
  };
  for (const Case& c : cases) {
    Conversion full;
    Convert(c.blocks != nullptr ? Drawing(c.blocks, c.entities)
                                : EntitiesDxf(c.entities),
            full, Full());
    EXPECT_EQ(full.body, c.body)
        << c.entities << " " << (c.blocks ? c.blocks : "");
  }
  // A mirrored polyline is the directly drawn mirror image, bulges turned.
  Conversion mirrored, direct;
  Convert(EntitiesDxf("0 LWPOLYLINE|70 1|210 0|220 0|230 -1|10 10|20 10|"
                      "42 0.5|10 60|20 10|10 60|20 60|42 -1|10 10|20 60"),
          mirrored, Full());
  Convert(EntitiesDxf("0 LWPOLYLINE|70 1|10 -10|20 10|42 -0.5|10 -60|20 10|"
                      "10 -60|20 60|42 1|10 -10|20 60"),
          direct, Full());
  EXPECT_EQ(mirrored.lines, direct.lines);
}

TEST(FullGeometry, MirroredInsertEqualsTheDirectlyDrawnArc) {
  Conversion inserted, direct;
  Convert(Drawing("0 BLOCK|2 M|10 0|20 0|0 ARC|10 10|20 0|40 5|50 0|51 90|"
                  "0 ENDBLK",
                  "0 INSERT|2 M|10 0|20 0|41 -1|42 1"),
          inserted, Full());
  Convert(EntitiesDxf("0 ARC|10 -10|20 0|40 5|50 90|51 180"), direct, Full());
  // The same arc about (-10, 0) between (-15, 0) and (-10, 5): the mirror
  // runs it clockwise, the drawn one counter-clockwise.
  EXPECT_EQ(inserted.body[0], "N3 G1 X-15 Y0 F6000");
  EXPECT_EQ(inserted.body[3], "N6 G2 X-10 Y5 I-10 J0 F600");
  EXPECT_EQ(direct.body[0], "N3 G1 X-10 Y5 F6000");
  EXPECT_EQ(direct.body[3], "N6 G3 X-15 Y0 I-10 J0 F600");
}

TEST(FullGeometry, TheReferencesOwnExtrusionMirrorsItsPlacement) {
  // Inserted at (10, 0) of the mirrored object coordinates: the block's
  // line from (1, 0) to (2, 0) lands at x = -11 .. -12.
  Conversion c;
  Convert(Drawing("0 BLOCK|2 E|0 LINE|10 1|20 0|11 2|21 0|0 ENDBLK",
                  "0 INSERT|2 E|10 10|20 0|210 0|220 0|230 -1"),
          c, Full());
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].X0, -11);
  EXPECT_EQ(cuts[0].X1, -12);
  EXPECT_EQ(cuts[0].Y1, 0);
}

TEST(FullGeometry, BlocksNestedThreeDeep) {
  Conversion c;
  Convert(Drawing("0 BLOCK|2 A|10 0|20 0|0 LINE|10 0|20 0|11 1|21 0|0 ENDBLK|"
                  "0 BLOCK|2 B|10 0|20 0|0 INSERT|2 A|10 10|20 0|0 ENDBLK|"
                  "0 BLOCK|2 C|10 0|20 0|0 INSERT|2 B|10 0|20 10|50 90|"
                  "0 ENDBLK",
                  "0 INSERT|2 C|10 100|20 100"),
          c, Full());
  EXPECT_EQ(c.body, SplitBlocks("N3 G1 X100 Y120 F6000|N4 M3|N5 G4 P4320|"
                                "N6 G1 X100 Y121 F600|N7 G4 P1230|N8 M5|"
                                "N9 G1 X0 Y0 F6000|N10 M30"));
}

TEST(FullGeometry, MinsertThreeColumnsTwoRows) {
  Conversion c;
  Convert(Drawing("0 BLOCK|2 P|10 1|20 1|0 LINE|10 1|20 1|11 2|21 1|0 ENDBLK",
                  "0 INSERT|2 P|10 5|20 5|70 3|71 2|44 10|45 20"),
          c, Full());
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_EQ(cuts.size(), 6u);
  const double starts[6][2] = {{5, 5},  {15, 5},  {25, 5},
                               {5, 25}, {15, 25}, {25, 25}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(cuts[i].X0, starts[i][0]) << i;
    EXPECT_EQ(cuts[i].Y0, starts[i][1]) << i;
    EXPECT_EQ(cuts[i].X1, starts[i][0] + 1) << i;
  }
  // Without spacing every cell would be the same: it is cut once.
  Conversion same;
  Convert(Drawing("0 BLOCK|2 P|10 0|20 0|0 LINE|10 0|20 0|11 1|21 0|0 ENDBLK",
                  "0 INSERT|2 P|70 3|71 2"),
          same, Full());
  EXPECT_EQ(ProgramCuts(same.lines).size(), 1u);
}

TEST(FullGeometry, ABlockThatInsertsItselfIsReported) {
  struct Case {
    const char* blocks;
    const char* text;  // the message without its line number
    int insert;        // which INSERT line of the file is named
  };
  const Case cases[] = {
      {"0 BLOCK|2 S|0 LINE|11 1|0 INSERT|2 S|0 ENDBLK",
       "Блок \"S\" вставляет сам себя", 1},
      {"0 BLOCK|2 A|0 INSERT|2 B|0 ENDBLK|0 BLOCK|2 B|0 INSERT|2 A|0 ENDBLK",
       "Блок \"A\" вставляет сам себя", 2},
  };
  for (const Case& c : cases) {
    const std::string dxf =
        Drawing(c.blocks, "0 INSERT|2 " + std::string(c.blocks).substr(10, 1));
    Conversion out;
    Convert(dxf, out, Full());
    EXPECT_TRUE(out.failed) << c.blocks;
    ASSERT_EQ(out.desktop.messages.size(), 1u) << c.blocks;
    EXPECT_EQ(out.desktop.messages[0],
              (RecordedMessage{
                  std::string(c.text) + " в файле *.dxf\n\rНомер строки = " +
                      std::to_string(LineOf(dxf, "INSERT", c.insert)),
                  "Внимание", 48}))
        << c.blocks;
    EXPECT_NE(out.lines.back().substr(out.lines.back().size() - 3), "M30");
  }
}

// Blocks B0 .. B<depth - 1>, each inserting the next; the last holds a line.
std::string Nested(int depth) {
  std::string blocks;
  for (int i = 0; i < depth; ++i) {
    blocks += "0 BLOCK|2 B" + std::to_string(i) + "|";
    blocks += i + 1 < depth ? "0 INSERT|2 B" + std::to_string(i + 1) + "|10 1|"
                            : std::string("0 LINE|10 0|11 1|");
    blocks += "0 ENDBLK|";
  }
  blocks.pop_back();
  return Drawing(blocks, "0 INSERT|2 B0");
}

TEST(FullGeometry, NestingDeeperThan32IsReported) {
  Conversion deep;
  Convert(Nested(32), deep, Full());
  EXPECT_FALSE(deep.failed);
  ASSERT_EQ(ProgramCuts(deep.lines).size(), 1u);
  EXPECT_EQ(ProgramCuts(deep.lines)[0].X0, 31);

  const std::string dxf = Nested(33);
  Conversion deeper;
  Convert(dxf, deeper, Full());
  EXPECT_TRUE(deeper.failed);
  ASSERT_EQ(deeper.desktop.messages.size(), 1u);
  EXPECT_EQ(deeper.desktop.messages[0],
            (RecordedMessage{"Вложенность блоков больше 32 в файле *.dxf\n\r"
                             "Номер строки = " +
                                 std::to_string(LineOf(dxf, "INSERT", 32)),
                             "Внимание", 48}));
}

TEST(FullGeometry, ReferencesThatWouldMultiplyBeyondMeasureAreReported) {
  // Six levels of 10 x 10 arrays: a million million lines, stopped early.
  std::string blocks;
  for (int i = 0; i < 6; ++i) {
    blocks += "0 BLOCK|2 L" + std::to_string(i) + "|0 INSERT|2 L" +
              std::to_string(i + 1) + "|70 10|71 10|44 1|45 1|0 ENDBLK|";
  }
  blocks += "0 BLOCK|2 L6|0 LINE|11 1|0 ENDBLK";
  const std::string dxf = Drawing(blocks, "0 INSERT|2 L0");
  Conversion c;
  Convert(dxf, c, Full());
  EXPECT_TRUE(c.failed);
  ASSERT_EQ(c.desktop.messages.size(), 1u);
  EXPECT_EQ(
      c.desktop.messages[0].text.rfind(
          "Слишком много вставок блоков в файле *.dxf\n\rНомер строки = ", 0),
      0u)
      << c.desktop.messages[0].text;
  // One array too large by itself is refused before it expands.
  Conversion wide;
  Convert(Drawing("0 BLOCK|2 W|0 LINE|11 1|0 ENDBLK",
                  "0 INSERT|2 W|70 30000|71 30000|44 1|45 1"),
          wide, Full());
  EXPECT_TRUE(wide.failed);
  EXPECT_EQ(ProgramCuts(wide.lines).size(), 0u);
}

TEST(FullGeometry, RationalQuadraticSplineIsTheCircle) {
  // A circle of radius 10 about (20, 30) as nine weighted control points.
  const double w = std::sqrt(0.5);
  std::string e = "0 SPLINE|70 13|71 2|72 12|73 9";
  for (const char* k : {"0", "0", "0", "0.25", "0.25", "0.5", "0.5", "0.75",
                        "0.75", "1", "1", "1"})
    e += std::string("|40 ") + k;
  const double pts[9][2] = {{30, 30}, {30, 40}, {20, 40}, {10, 40}, {10, 30},
                            {10, 20}, {20, 20}, {30, 20}, {30, 30}};
  for (int i = 0; i < 9; ++i) {
    e += "|41 " + std::to_string(i % 2 == 1 ? w : 1.0);
    e +=
        "|10 " + std::to_string(pts[i][0]) + "|20 " + std::to_string(pts[i][1]);
  }
  Conversion c;
  Convert(EntitiesDxf(e), c, Full());
  ASSERT_FALSE(c.failed);
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_FALSE(cuts.empty());
  EXPECT_EQ(IdleMoves(c.lines), 2);  // to the start, and home at the end
  for (const TCut& cut : cuts) {
    EXPECT_TRUE(cut.Arc);
    EXPECT_EQ(cut.CX, 20);
    EXPECT_EQ(cut.CY, 30);
  }
  EXPECT_LE(WorstDistance(cuts,
                          [](double x, double y) {
                            return std::fabs(std::hypot(x - 20, y - 30) - 10);
                          }),
            kCutTolerance);
  EXPECT_EQ(cuts.back().X1, 30);
  EXPECT_EQ(cuts.back().Y1, 30);
}

// The distance from (x, y) to a conic arc: the nearest of many points of
// it, refined by narrowing the parameter around that point.
double ConicDistance(const TConic& k, double t0, double t1, double x,
                     double y) {
  auto at = [&](double t) {
    const TVec2 p = k.At(t);
    return std::hypot(p.X - x, p.Y - y);
  };
  const int n = 1000;
  const double step = (t1 - t0) / n;
  int best = 0;
  for (int i = 1; i <= n; ++i)
    if (at(t0 + step * i) < at(t0 + step * best)) best = i;
  double lo = std::max(t0, t0 + step * (best - 1));
  double hi = std::min(t1, t0 + step * (best + 1));
  for (int i = 0; i < 60; ++i) {
    const double a = lo + (hi - lo) / 3;
    const double b = hi - (hi - lo) / 3;
    if (at(a) < at(b)) {
      hi = b;
    } else {
      lo = a;
    }
  }
  return at((lo + hi) / 2);
}

TEST(FullGeometry, QuarterEllipseWithinTheTolerance) {
  Conversion c;
  Convert(EntitiesDxf("0 ELLIPSE|10 10|20 10|11 40|21 0|40 0.5|41 0|"
                      "42 1.5707963267948966"),
          c, Full());
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_GE(cuts.size(), 2u);
  EXPECT_EQ(cuts.front().X0, 50);
  EXPECT_EQ(cuts.front().Y0, 10);
  EXPECT_EQ(cuts.back().X1, 10);
  EXPECT_EQ(cuts.back().Y1, 30);
  const TConic k{{10, 10}, {40, 0}, {0, 20}};
  EXPECT_LE(WorstDistance(cuts,
                          [&](double x, double y) {
                            return ConicDistance(k, 0, kPi / 2, x, y);
                          }),
            kCutTolerance);
  // Arcs, not a crowd of short lines.
  EXPECT_LT(cuts.size(), 20u);
}

TEST(FullGeometry, TiltedAndStretchedCirclesBecomeEllipses) {
  struct Case {
    std::string dxf;
    TConic conic;
  };
  // A circle of radius 30 on a plane tilted about x, seen from above.
  const TPlaneMap tilted = PlaneMapOf({}, {0, 0.6, 0.8}, 0);
  const Case cases[] = {
      {EntitiesDxf("0 CIRCLE|10 5|20 5|40 30|210 0|220 0.6|230 0.8"),
       {tilted.Point({5, 5}), tilted.Vector({30, 0}), tilted.Vector({0, 30})}},
      {Drawing("0 BLOCK|2 R|0 CIRCLE|10 0|20 0|40 10|0 ENDBLK",
               "0 INSERT|2 R|10 50|20 0|41 3|42 1.5|50 30"),
       {{50, 0},
        {30 * std::cos(kPi / 6), 30 * std::sin(kPi / 6)},
        {-15 * std::sin(kPi / 6), 15 * std::cos(kPi / 6)}}},
  };
  for (const Case& c : cases) {
    Conversion out;
    Convert(c.dxf, out, Full());
    const auto cuts = ProgramCuts(out.lines);
    ASSERT_GE(cuts.size(), 4u);
    EXPECT_EQ(IdleMoves(out.lines), 2);
    EXPECT_LE(WorstDistance(cuts,
                            [&](double x, double y) {
                              return ConicDistance(c.conic, 0, 2 * kPi, x, y);
                            }),
              kCutTolerance);
    EXPECT_EQ(cuts.back().X1, cuts.front().X0);  // closed
    EXPECT_EQ(cuts.back().Y1, cuts.front().Y0);
  }
}

TEST(FullGeometry, StretchedPolylineArcsBecomeHalfEllipses) {
  // A semicircle of radius 5 about (5, 0) from (0, 0) to (10, 0), bulge 1
  // (counter-clockwise, below the chord), stretched twice along x: half
  // an ellipse about (10, 0) with semi-axes 10 and 5, then back along the
  // x axis.
  Conversion c;
  Convert(Drawing("0 BLOCK|2 H|0 LWPOLYLINE|70 1|10 0|20 0|42 1|10 10|20 0|"
                  "0 ENDBLK",
                  "0 INSERT|2 H|41 2|42 1"),
          c, Full());
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_GE(cuts.size(), 3u);
  EXPECT_EQ(cuts.front().X0, 0);
  EXPECT_EQ(cuts.back().X1, 0);
  EXPECT_EQ(cuts.back().Y1, 0);
  const TConic half{{10, 0}, {10, 0}, {0, 5}};
  EXPECT_LE(WorstDistance(
                cuts,
                [&](double x, double y) {
                  // The lower half, or the closing line on y = 0.
                  const double to_line = x >= 0 && x <= 20 ? std::fabs(y) : 1e9;
                  return std::min(to_line,
                                  ConicDistance(half, kPi, 2 * kPi, x, y));
                }),
            kCutTolerance);
  // Below the chord all the way.
  for (const TCut& cut : cuts) EXPECT_LE(cut.Y1, 0.0001);
}

TEST(FullGeometry, SplineFittedPolylineCutsTheCurveNotItsFrame) {
  const char* polyline =
      "0 POLYLINE|70 4|0 VERTEX|70 16|10 0|20 0|0 VERTEX|70 16|10 10|20 20|"
      "0 VERTEX|70 16|10 20|20 0|0 VERTEX|70 8|10 0|20 0|"
      "0 VERTEX|70 8|10 5|20 7.5|0 VERTEX|70 8|10 10|20 10|"
      "0 VERTEX|70 8|10 15|20 7.5|0 VERTEX|70 8|10 20|20 0|0 SEQEND";
  Conversion full, standard;
  Convert(EntitiesDxf(polyline), full, Full());
  Convert(EntitiesDxf(polyline), standard);
  const auto cuts = ProgramCuts(full.lines);
  ASSERT_EQ(cuts.size(), 4u);
  const double ends[4][2] = {{5, 7.5}, {10, 10}, {15, 7.5}, {20, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cuts[i].X1, ends[i][0]);
    EXPECT_EQ(cuts[i].Y1, ends[i][1]);
  }
  // The standard mode runs through the frame point (10, 20).
  const auto standard_cuts = ProgramCuts(standard.lines);
  EXPECT_TRUE(std::any_of(
      standard_cuts.begin(), standard_cuts.end(),
      [](const TCut& cut) { return cut.X1 == 10 && cut.Y1 == 20; }));
}

TEST(FullGeometry, PolylineClosedByItsFlagBit) {
  const char* polyline = "0 LWPOLYLINE|70 129|10 0|20 0|10 10|20 0|10 10|20 10";
  Conversion full, standard;
  Convert(EntitiesDxf(polyline), full, Full());
  Convert(EntitiesDxf(polyline), standard);
  EXPECT_EQ(ProgramCuts(full.lines).size(), 3u);
  EXPECT_EQ(ProgramCuts(standard.lines).size(), 2u);
}

TEST(FullGeometry, FitPointSplinePassesThroughItsPoints) {
  Conversion c;
  Convert(EntitiesDxf("0 SPLINE|70 8|71 3|74 4|11 0|21 0|11 10|21 10|"
                      "11 20|21 0|11 30|21 10"),
          c, Full());
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_FALSE(cuts.empty());
  EXPECT_EQ(cuts.front().X0, 0);
  EXPECT_EQ(cuts.back().X1, 30);
  EXPECT_EQ(cuts.back().Y1, 10);
  // Every fit point is a joint of the path.
  for (const auto& [fx, fy] : {std::pair{10.0, 10.0}, std::pair{20.0, 0.0}}) {
    EXPECT_TRUE(std::any_of(cuts.begin(), cuts.end(), [&](const TCut& cut) {
      return cut.X1 == fx && cut.Y1 == fy;
    })) << fx;
  }
}

// A sampled curve: the distance from a point to its polyline.
double PolylineDistance(const std::vector<std::pair<double, double>>& curve,
                        double x, double y) {
  double best = 1e300;
  for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
    const auto [ax, ay] = curve[i];
    const auto [bx, by] = curve[i + 1];
    const double dx = bx - ax;
    const double dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double u = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    best = std::min(best, std::hypot(ax + u * dx - x, ay + u * dy - y));
  }
  return best;
}

// The closed uniform rational B-spline of degree 3 over the control points
// taken round and round: the Cox-de Boor recursion on the knots ..., -1, 0,
// 1, ..., sampled over one period.
std::vector<std::pair<double, double>> ClosedCubic(
    const std::vector<std::pair<double, double>>& points,
    const std::vector<double>& weights) {
  const int n = static_cast<int>(points.size());
  const int p = 3;
  std::function<double(int, int, double)> basis = [&](int i, int k,
                                                      double t) -> double {
    // Knot j is j - p; N_{i,0} is 1 on [i - p, i - p + 1).
    if (k == 0) return t >= i - p && t < i - p + 1 ? 1 : 0;
    return (t - (i - p)) / k * basis(i, k - 1, t) +
           ((i - p + k + 1) - t) / k * basis(i + 1, k - 1, t);
  };
  std::vector<std::pair<double, double>> curve;
  const int samples = 4000;
  for (int s = 0; s <= samples; ++s) {
    const double t = s == samples ? n - 1e-12 : double(n) * s / samples;
    double x = 0, y = 0, w = 0;
    for (int i = 0; i < n + p; ++i) {
      const double b = basis(i, p, t) * weights[i % n];
      x += b * points[i % n].first;
      y += b * points[i % n].second;
      w += b;
    }
    curve.emplace_back(x / w, y / w);
  }
  return curve;
}

TEST(FullGeometry, APeriodicSplineIsAClosedLoopWhateverItsKnots) {
  const std::vector<std::pair<double, double>> points = {
      {0, 0}, {50, 62}, {125, 24}, {90, 50}};
  const std::vector<double> weights = {3, 1, 1, 1};
  const auto curve = ClosedCubic(points, weights);
  // The control points of the loop, `wrapped` times more of them round.
  auto spline = [&](const char* head, const char* knots, int wrapped) {
    std::string e = std::string("0 SPLINE|") + head + "|" + knots;
    for (int i = 0; i < 4 + wrapped; ++i) {
      e += "|41 " + std::to_string(weights[i % 4]);
      e += "|10 " + std::to_string(points[i % 4].first) + "|20 " +
           std::to_string(points[i % 4].second);
    }
    return e;
  };
  const std::string cases[] = {
      // The n + 1 knots of one period, as solid modellers write it.
      spline("70 7|71 3|72 5|73 4", "40 0|40 1|40 2|40 3|40 4", 0),
      // The full unclamped form over the wrapped control points.
      spline("70 7|71 3|72 11|73 7",
             "40 0|40 1|40 2|40 3|40 4|40 5|40 6|40 7|40 8|40 9|40 10", 3),
      // The full unclamped form over the points of one period, periodic
      // without the closed bit.
      spline("70 6|71 3|72 8|73 4", "40 0|40 1|40 2|40 3|40 4|40 5|40 6|40 7",
             0),
      // A clamped knot vector that would make the open curve.
      spline("70 7|71 3|72 8|73 4", "40 0|40 0|40 0|40 0|40 1|40 1|40 1|40 1",
             0),
      // The same over control points already taken round: not again.
      spline("70 7|71 3|72 11|73 7",
             "40 0|40 0|40 0|40 0|40 1|40 2|40 3|40 4|40 4|40 4|40 4", 3),
  };
  for (const std::string& e : cases) {
    Conversion c;
    Convert(EntitiesDxf(e), c, Full());
    ASSERT_FALSE(c.failed) << e;
    const auto cuts = ProgramCuts(c.lines);
    ASSERT_FALSE(cuts.empty()) << e;
    EXPECT_EQ(IdleMoves(c.lines), 2) << e;  // one loop, then home
    EXPECT_EQ(cuts.back().X1, cuts.front().X0) << e;
    EXPECT_EQ(cuts.back().Y1, cuts.front().Y0) << e;
    EXPECT_LE(WorstDistance(cuts,
                            [&](double x, double y) {
                              return PolylineDistance(curve, x, y);
                            }),
              kCutTolerance)
        << e;
    // And the whole loop is cut, not part of it.
    std::vector<std::pair<double, double>> cut_points;
    for (const TCut& cut : cuts)
      for (const auto& q : CutPoints(cut, 0.05)) cut_points.push_back(q);
    double worst = 0;
    for (std::size_t i = 0; i < curve.size(); i += 10) {
      double best = 1e300;
      for (const auto& [x, y] : cut_points)
        best =
            std::min(best, std::hypot(x - curve[i].first, y - curve[i].second));
      worst = std::max(worst, best);
    }
    EXPECT_LE(worst, kCutTolerance + 0.05) << e;
  }
}

TEST(FullGeometry, EllipseParametersFarBeyondATurnAreTakenModuloATurn) {
  // From 1e17 (1.2396830954246951 modulo a turn) to 1.5: a short arc.
  Conversion c;
  Convert(EntitiesDxf("0 ELLIPSE|10 0|20 0|11 10|21 0|40 0.6|41 1e17|42 1.5"),
          c, Full());
  ASSERT_FALSE(c.failed);
  const TConic k{{0, 0}, {10, 0}, {0, 6}};
  const double t0 = 1.2396830954246951;
  const auto cuts = ProgramCuts(c.lines);
  ASSERT_FALSE(cuts.empty());
  EXPECT_NEAR(cuts.front().X0, k.At(t0).X, 0.005);
  EXPECT_NEAR(cuts.front().Y0, k.At(t0).Y, 0.005);
  EXPECT_NEAR(cuts.back().X1, k.At(1.5).X, 0.005);
  EXPECT_NEAR(cuts.back().Y1, k.At(1.5).Y, 0.005);
  EXPECT_LE(WorstDistance(cuts,
                          [&](double x, double y) {
                            return ConicDistance(k, t0, 1.5, x, y);
                          }),
            kCutTolerance);
}

TEST(FullGeometry, EqualStartAndEndMakeTheWholeCurve) {
  // As the standard mode cuts an ARC from 45 to 45 degrees: the whole
  // circle, from the start; an ELLIPSE the same, however far its equal
  // parameters lie.
  for (const char* entities :
       {"0 ELLIPSE|10 20|20 10|11 10|21 0|40 0.5|41 0.7|42 0.7",
        "0 ELLIPSE|10 20|20 10|11 10|21 0|40 0.5|41 1e17|42 1e17"}) {
    Conversion c;
    Convert(EntitiesDxf(entities), c, Full());
    const auto cuts = ProgramCuts(c.lines);
    ASSERT_GE(cuts.size(), 4u) << entities;
    EXPECT_EQ(cuts.back().X1, cuts.front().X0) << entities;
    EXPECT_EQ(cuts.back().Y1, cuts.front().Y0) << entities;
    double length = 0;
    for (const TCut& cut : cuts) {
      const auto points = CutPoints(cut, 0.05);
      for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].first - points[i - 1].first,
                             points[i].second - points[i - 1].second);
    }
    EXPECT_NEAR(length, 48.44, 0.1) << entities;  // the whole ellipse
  }
}

TEST(FullGeometry, ExtrusionDirectionsAtTheEdgesOfNumbers) {
  // Too long or too short to square: the same directions as (1, 1, 1) and
  // (1, 0, 1), not the plain one.
  const std::pair<const char*, const char*> directions[] = {
      {"210 1e300|220 1e300|230 1e300", "210 1|220 1|230 1"},
      {"210 1e-200|220 0|230 1e-200", "210 1|220 0|230 1"},
  };
  for (const auto& [extreme, plain] : directions) {
    for (const std::string entity :
         {"0 CIRCLE|10 5|20 5|40 30|", "0 ARC|10 5|20 5|40 30|50 10|51 200|",
          "0 ELLIPSE|10 5|20 5|11 30|21 0|40 0.5|",
          "0 LWPOLYLINE|70 1|10 0|20 0|42 0.5|10 10|20 0|10 10|20 10|"}) {
      Conversion far, near, flat;
      Convert(EntitiesDxf(entity + extreme), far, Full());
      Convert(EntitiesDxf(entity + plain), near, Full());
      Convert(EntitiesDxf(entity.substr(0, entity.size() - 1)), flat, Full());
      EXPECT_EQ(far.lines, near.lines) << entity << extreme;
      EXPECT_NE(far.lines, flat.lines) << entity << extreme;
    }
    // The standard mode tells of them as of any tilted entity.
    Conversion standard;
    Convert(EntitiesDxf(std::string("0 CIRCLE|10 5|20 5|40 30|") + extreme),
            standard);
    EXPECT_EQ(standard.report.Skipped.Extruded, 1) << extreme;
  }
}

TEST(FullGeometry, KnotVectorsAtTheEdgesOfNumbersAreScaled) {
  // Knots of +-1e308, spans of 1e-310: the same curves as the knots of
  // ordinary size they are multiples of.
  const char* points = "|10 0|20 0|10 10|20 20|10 30|20 -10|10 40|20 10";
  const char* more = "|10 50|20 30|10 60|20 0|10 70|20 15";
  const std::pair<std::string, std::string> cases[] = {
      {"40 -1e308|40 -1e308|40 -1e308|40 -1e308|40 1e308|40 1e308|40 1e308|"
       "40 1e308" +
           std::string(points),
       "40 0|40 0|40 0|40 0|40 1|40 1|40 1|40 1" + std::string(points)},
      {"40 0|40 0|40 0|40 0|40 1e-310|40 2e-310|40 3e-310|40 4e-310|"
       "40 4e-310|40 4e-310|40 4e-310" +
           std::string(points) + more,
       "40 0|40 0|40 0|40 0|40 0.25|40 0.5|40 0.75|40 1|40 1|40 1|40 1" +
           std::string(points) + more},
  };
  for (const auto& [edge, ordinary] : cases) {
    Conversion far, near;
    Convert(EntitiesDxf("0 SPLINE|71 3|" + edge), far, Full());
    Convert(EntitiesDxf("0 SPLINE|71 3|" + ordinary), near, Full());
    EXPECT_FALSE(far.failed) << edge;
    EXPECT_TRUE(far.desktop.messages.empty()) << edge;
    EXPECT_EQ(far.lines, near.lines) << edge;
    EXPECT_GE(ProgramCuts(far.lines).size(), 2u) << edge;
  }
}

TEST(FullGeometry, AValueThatIsNotANumberNamesItsLine) {
  const std::string dxf =
      EntitiesDxf("0 SPLINE|71 3|40 0|40 zero|10 0|20 0|10 1|20 1");
  Conversion c;
  Convert(dxf, c, Full());
  EXPECT_TRUE(c.failed);
  ASSERT_EQ(c.desktop.messages.size(), 1u);
  EXPECT_EQ(c.desktop.messages[0],
            (RecordedMessage{"Неверное число в файле *.dxf\n\rНомер строки = " +
                                 std::to_string(LineOf(dxf, "zero")),
                             "Внимание", 48}));
}

TEST(FullGeometry, ADrawingCutOffInsideEntitiesFails) {
  for (const char* text :
       {"0 SECTION|2 ENTITIES|0 LINE|10 0|20 0|11 5|21 5|0 SPLINE|71 3|40 0",
        "0 SECTION|2 ENTITIES|0 LINE|10 0|20 0|11 5|21 5|0 EOF"}) {
    const std::string dxf = PairsText(text);
    Conversion c;
    Convert(dxf, c, Full());
    EXPECT_TRUE(c.failed) << text;
    ASSERT_EQ(c.desktop.messages.size(), 1u) << text;
    EXPECT_EQ(c.desktop.messages[0].text.rfind("Файл *.dxf оборван\n\r", 0), 0u)
        << c.desktop.messages[0].text;
  }
}

TEST(FullGeometry, BlocksAloneCutNothingAndTheGaugeFollowsThePairs) {
  const std::string dxf =
      Drawing("0 BLOCK|2 Q|0 LINE|10 0|20 0|11 5|21 5|0 ENDBLK", "");
  Conversion c;
  Convert(dxf, c, Full());
  EXPECT_FALSE(c.failed);
  EXPECT_EQ(c.body, SplitBlocks("N3 M30"));
  EXPECT_EQ(c.desktop.progress->gauge_pos,
            std::count(dxf.begin(), dxf.end(), '\n'));
  EXPECT_TRUE(c.desktop.progress->destroyed);
}

}  // namespace
}  // namespace kerflow::testing
