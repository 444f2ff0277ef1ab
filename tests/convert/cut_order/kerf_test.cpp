// Parts to size: the path moved half the kerf into the scrap (parts
// outward, holes inward, by nesting depth), corners turned and met, what
// the torch cannot make left in and named, and the leads kept off every
// part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/report_text.h"
#include "convert/kerf/span_math.h"
#include "tests/convert/cut_order/kerf_checks.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::CirclePath;
using testing::ClosestApproach;
using testing::Cut;
using testing::FarthestMiddle;
using testing::kGrid;
using testing::NearestTo;
using testing::Polyline;
using testing::SpansOf;
using testing::SquarePath;
using testing::XY;

struct TArc {
  double Cx, Cy, R;
};

std::vector<TArc> ArcsOf(const std::vector<TPath>& cut) {
  std::vector<TArc> arcs;
  for (const TPath& p : cut)
    for (const TSpan& s : SpansOf(p))
      if (s.Piece.Arc)
        arcs.push_back({s.Piece.CenterX, s.Piece.CenterY, RadiusOf(s)});
  return arcs;
}

bool HasArcAbout(const std::vector<TArc>& arcs, XY centre, double radius,
                 double slack) {
  return std::any_of(arcs.begin(), arcs.end(), [&](const TArc& a) {
    return std::fabs(a.Cx - centre.x) < 1e-9 &&
           std::fabs(a.Cy - centre.y) < 1e-9 &&
           std::fabs(a.R - radius) <= slack;
  });
}

TEST(Kerf, SquareWithARoundHoleComesOutToSize) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 100),
                                    CirclePath({50, 50}, 10)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(report.Kerf.Parts, 1);
  EXPECT_EQ(report.Kerf.Holes, 1);
  // The hole first, on a true arc of radius r - k/2 exactly; the part's
  // corners turned on arcs of k/2 about the corners.
  TPath hole_path = cut[0];  // without its lead-in
  hole_path.StartX = hole_path.Pieces[0].X;
  hole_path.StartY = hole_path.Pieces[0].Y;
  hole_path.Pieces.erase(hole_path.Pieces.begin());
  const std::vector<TArc> hole = ArcsOf({hole_path});
  ASSERT_FALSE(hole.empty());
  for (const TArc& a : hole) {
    EXPECT_EQ(a.Cx, 50);
    EXPECT_EQ(a.Cy, 50);
    EXPECT_EQ(a.R, 9.25);
  }
  const std::vector<TArc> part = ArcsOf({cut[1]});
  for (const XY corner : {XY{0, 0}, XY{100, 0}, XY{100, 100}, XY{0, 100}})
    EXPECT_TRUE(HasArcAbout(part, corner, 0.75, kGrid))
        << corner.x << " " << corner.y;
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
  EXPECT_NEAR(FarthestMiddle(drawn, cut), 0.75, kGrid);
  // Each contour is pierced once, in the scrap, the lead-in away.
  EXPECT_EQ(report.Pierces, 2);
  EXPECT_GE(NearestTo(drawn, cut[0].StartX, cut[0].StartY), 0.75 + 1.5);
  EXPECT_GE(NearestTo(drawn, cut[1].StartX, cut[1].StartY), 0.75 + 1.5);
  // The lead-in meets the path tangent to it, on an arc a quarter turn
  // long.
  for (const TPath& p : cut) {
    const std::vector<TSpan> spans = SpansOf(p);
    ASSERT_TRUE(spans[0].Piece.Arc);
    EXPECT_NEAR(LengthOf(spans[0]), 3, 0.02);
    double lx = 0, ly = 0, px = 0, py = 0;
    DirectionAlong(spans[0], 1, lx, ly);
    DirectionAlong(spans[1], 0, px, py);
    EXPECT_NEAR(lx * px + ly * py, 1, 1e-3);
  }
}

// The inner corner of an L is met where the two moved sides cross; the
// outer corners are turned on arcs.
TEST(Kerf, LShapedPartMeetsItsInnerCornerAndTurnsItsOuterOnes) {
  const std::vector<TPath> drawn = {Polyline(
      {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}, {0, 0}})};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 2, report);
  ASSERT_EQ(cut.size(), 1u);
  const std::vector<TArc> arcs = ArcsOf(cut);
  for (const XY corner :
       {XY{0, 0}, XY{60, 0}, XY{60, 20}, XY{20, 50}, XY{0, 50}})
    EXPECT_TRUE(HasArcAbout(arcs, corner, 1, kGrid))
        << corner.x << " " << corner.y;
  EXPECT_FALSE(HasArcAbout(arcs, {20, 20}, 1, 1));
  bool met = false;
  for (const TPathPiece& p : cut[0].Pieces) met |= p.X == 21 && p.Y == 21;
  EXPECT_TRUE(met);
  EXPECT_GE(ClosestApproach(cut, drawn), 1 - kGrid);
  EXPECT_NEAR(FarthestMiddle(drawn, cut), 1, kGrid);
}

// A notch whose round ends meet the part's edge tangentially, as drawn by
// a CAD program (arc ends worked out from centre, radius and angle): at
// each end the outline turns straight back, and the path turns round that
// point on the scrap side like any convex corner, so the part still comes
// out to size instead of being cut on its drawn line.
TEST(Kerf, OutlineThatTurnsStraightBackIsStillMoved) {
  const double pi = std::acos(-1.0), r = 20.32085848844526;
  const double left = -206.1780461668969, right = 73.82195383310314;
  const double left_y = 7.034472111455699, right_y = 7.03447211145573;
  auto on_circle = [&](double cx, double cy, double degrees) {
    return XY{cx + r * std::cos(degrees * pi / 180),
              cy + r * std::sin(degrees * pi / 180)};
  };
  TPath drawn = Polyline({on_circle(left, left_y, 270),
                          {-266.1780461668969, -13.28638637698956},
                          {-266.1780461668969, 46.71361362301044},
                          {133.8219538331032, 46.71361362301044},
                          {133.8219538331032, -13.28638637698953},
                          {right, -13.28638637698953}});
  auto arc_to = [&drawn](XY to, XY centre) {
    TPathPiece piece;
    piece.X = to.x;
    piece.Y = to.y;
    piece.Arc = true;
    piece.CenterX = centre.x;
    piece.CenterY = centre.y;
    drawn.Pieces.push_back(piece);
  };
  arc_to(on_circle(right, right_y, 90), {right, right_y});
  const XY top = on_circle(left, left_y, 90);
  TPathPiece line;
  line.X = top.x;
  line.Y = top.y;
  drawn.Pieces.push_back(line);
  arc_to(on_circle(left, left_y, 270), {left, left_y});
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut({drawn}, 1.5, report);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(report.Kerf.Unmoved.empty());
  // The big arcs' centres and ends each move on the grid.
  EXPECT_GE(ClosestApproach(cut, {drawn}), 0.75 - 2 * kGrid);
  EXPECT_NEAR(FarthestMiddle({drawn}, cut), 0.75, 2 * kGrid);
}

// A hole whose arc comes down onto its straight edge tangentially: the
// outline turns straight back at that point with the scrap in the thin
// wedge, so the path stops short of the point instead of turning round it
// through the part.
TEST(Kerf, HoleNarrowingToAPointIsCutInsideIt) {
  TPath hole = Polyline({{30, 30}, {70, 30}, {70, 50}});
  TPathPiece arc;
  arc.X = 30;
  arc.Y = 30;
  arc.Arc = true;
  arc.CenterX = 30;
  arc.CenterY = 80;
  arc.Clockwise = true;
  hole.Pieces.push_back(arc);
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 100), hole};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report);
  ASSERT_EQ(cut.size(), 2u);
  for (const TSpan& s : SpansOf(cut[0])) {
    for (int k = 0; k <= 16; ++k) {
      const XY q = testing::PointAlong(s, k / 16.0);
      EXPECT_GE(q.y, 30 + 0.75 - kGrid) << q.x;
      EXPECT_GE(std::hypot(q.x - 30, q.y - 80), 50 + 0.75 - kGrid) << q.x;
    }
  }
}

// A drawing whose arc ends a micron further from its centre than it
// starts, nearly straight on from the line before it: the moved pieces
// are bridged, never joined by an arc that runs the whole way round the
// corner into the part.
TEST(Kerf, MicronGapsAtSmoothJoinsAddNoLoop) {
  for (const double radius_at_end : {2.000001, 1.999999}) {
    TPath hole = Polyline({{20, 80}, {20, 30}});
    TPathPiece arc;
    arc.X = 22;
    arc.Y = 30 - radius_at_end;
    arc.Arc = true;
    arc.CenterX = 22;
    arc.CenterY = 30;
    hole.Pieces.push_back(arc);
    for (const XY p : {XY{60, 28}, XY{60, 80}, XY{20, 80}}) {
      TPathPiece line;
      line.X = p.x;
      line.Y = p.y;
      hole.Pieces.push_back(line);
    }
    const std::vector<TPath> drawn = {SquarePath({0, 0}, 100), hole};
    TCutOrderReport report;
    const std::vector<TPath> cut = Cut(drawn, 1.5, report);
    ASSERT_EQ(cut.size(), 2u);
    for (const TSpan& s : SpansOf(cut[0]))
      EXPECT_FALSE(s.Piece.Arc && SweepOf(s) > 3.2) << radius_at_end;
    EXPECT_NEAR(testing::TotalLength({cut[0]}),
                testing::TotalLength({hole}) - 4 * 1.5 + 3 + 1, 0.5)
        << radius_at_end;
  }
}

// Along a slot narrower than the kerf the moved walls cross: the path
// closes over it, the slot stays in the part and is named. A hole smaller
// than the kerf is not cut at all.
TEST(Kerf, NarrowSlotAndSmallHoleAreReportedAndTheHoleIsNotCut) {
  const std::vector<TPath> drawn = {Polyline({{0, 0},
                                              {50, 0},
                                              {50, 40},
                                              {25.5, 40},
                                              {25.5, 20},
                                              {24.5, 20},
                                              {24.5, 40},
                                              {0, 40},
                                              {0, 0}}),
                                    CirclePath({10, 10}, 0.5)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report);
  ASSERT_EQ(cut.size(), 1u);
  ASSERT_EQ(report.Kerf.SmallHoles.size(), 1u);
  EXPECT_NEAR(report.Kerf.SmallHoles[0].X, 10, 1e-9);
  EXPECT_NEAR(report.Kerf.SmallHoles[0].Y, 10, 1e-9);
  ASSERT_EQ(report.Kerf.NarrowSlots.size(), 1u);
  EXPECT_NEAR(report.Kerf.NarrowSlots[0].X, 25, 1e-9);
  EXPECT_GE(report.Kerf.NarrowSlots[0].Y, 20);
  EXPECT_LE(report.Kerf.NarrowSlots[0].Y, 40);
  EXPECT_GT(NearestTo(cut, 10, 10), 5);
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
  const std::string summary = KerfSummary(report);
  EXPECT_NE(summary.find("отверстия меньше ширины реза (не вырезаны): 1 — "
                         "(10.00, 10.00)"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("пазы уже ширины реза: 1 — (25.00, "),
            std::string::npos)
      << summary;
}

// Comb teeth closer than the kerf, and a hairpin: every loop the moved
// sides make between them is dropped, so no cut enters the part.
TEST(Kerf, LoopsInNarrowPlacesAreRemoved) {
  std::vector<XY> comb = {{0, 0}, {40, 0}};
  for (int tooth = 0; tooth < 5; ++tooth) {
    const double x = 40 - tooth * 8;
    comb.insert(comb.end(), {{x, 30}, {x - 7, 30}, {x - 7, 10}, {x - 8, 10}});
  }
  comb.back() = {0, 10};
  comb.push_back({0, 0});
  const std::vector<TPath> drawn = {Polyline(comb)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 2, report);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_GE(ClosestApproach(cut, drawn), 1 - kGrid);
  EXPECT_FALSE(report.Kerf.NarrowSlots.empty());
  // The teeth themselves come out to size.
  EXPECT_NEAR(NearestTo(cut, 36.5, 30), 1, kGrid);
}

// A side drawn as an arc of a huge radius (a nearly straight bulge) stays
// one arc, never closes on itself into a circle of that radius; a curve
// drawn as hundreds of short lines comes out as exact.
TEST(Kerf, NearlyStraightArcsAndDenseCurvesStayInTheirPlace) {
  TPath bulged = SquarePath({0, 0}, 40);
  bulged.Pieces[1].Arc = true;  // (40, 0) to (40, 40), bowed out 0.0002
  bulged.Pieces[1].CenterX = 40 - 1e6;
  bulged.Pieces[1].CenterY = 20;
  bulged.Pieces[1].Clockwise = false;
  std::vector<XY> ring;
  for (int k = 0; k <= 500; ++k) {
    const double a = k * kTwoPi / 500;
    ring.push_back({100 + 3 * std::cos(a), 20 + 3 * std::sin(a)});
  }
  ring.back() = ring.front();
  const std::vector<TPath> drawn = {bulged, Polyline(ring)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report);
  ASSERT_EQ(cut.size(), 2u) << KerfSummary(report);
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid) << KerfSummary(report);
  EXPECT_NEAR(FarthestMiddle(drawn, cut), 0.75, 0.01);
  // Each part's path plus its leads: no circle of a huge radius.
  const double perimeters = 4 * 41.5 + kTwoPi * 3.75;
  EXPECT_LT(report.CutLength, perimeters + 2 * (3 + 1) + 1);
  EXPECT_GT(report.CutLength, perimeters);
}

// A part in a hole in a part: the sides alternate with the depth.
TEST(Kerf, NestedContoursAlternateSides) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 100),
                                    SquarePath({20, 20}, 60),
                                    SquarePath({40, 40}, 20)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 2, report, 3, 0);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(report.Kerf.Parts, 2);
  EXPECT_EQ(report.Kerf.Holes, 1);
  // Innermost first; each path (leads aside) runs k/2 outside a part and
  // inside the hole.
  const auto side_of = [](const TPath& p, double low, double high) {
    // The straight pieces parallel to the x axis not on a lead.
    double lowest = 1e300, highest = -1e300;
    for (const TSpan& s : SpansOf(p)) {
      if (s.Piece.Arc || s.Y0 != s.Piece.Y) continue;
      lowest = std::min(lowest, s.Y0);
      highest = std::max(highest, s.Y0);
    }
    EXPECT_EQ(lowest, low);
    EXPECT_EQ(highest, high);
  };
  side_of(cut[0], 39, 61);
  side_of(cut[1], 21, 79);
  side_of(cut[2], -1, 101);
  EXPECT_GE(ClosestApproach(cut, drawn), 1 - kGrid);
}

// A hole too small for the lead-in is pierced at its centre.
TEST(Kerf, SmallRoundHoleIsPiercedAtItsCentre) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 50),
                                    CirclePath({40, 10}, 2.5)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report, 3, 1);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].StartX, 40);
  EXPECT_EQ(cut[0].StartY, 10);
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
  for (const TArc& a : ArcsOf({cut[0]})) EXPECT_EQ(a.R, 1.75);
}

// A small hole with a part lying in it: the part is cut first, and the
// hole is pierced in the ring of scrap around it, never on the part.
TEST(Kerf, SmallHoleAroundAPartIsPiercedInItsScrap) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 50),
                                    CirclePath({20, 20}, 7.5),
                                    CirclePath({20, 20}, 5)};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report, 3, 1);
  ASSERT_EQ(cut.size(), 3u);
  for (const TPath& p : cut) {
    const double from_centre = std::hypot(p.StartX - 20, p.StartY - 20);
    EXPECT_TRUE(from_centre >= 5 + 0.75 - kGrid || from_centre > 7.5)
        << p.StartX << " " << p.StartY;
  }
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
}

// A hole whose scrap is a ring a little wider than the kerf round the part
// lying in it, but for one small pocket where the part's corner is cut
// off: no lead-in of the set length fits, so the hole is pierced at the
// point of its scrap farthest from every edge, in the pocket (which a
// coarse search of the hole misses), and led in straight to the nearest
// point of its path, touching no part on the way.
TEST(Kerf, SmallHoleIsPiercedWhereItsScrapIsWidest) {
  const std::vector<TPath> drawn = {
      SquarePath({-10, -10}, 60),
      Polyline({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}),
      Polyline({{4.6, 1.6},
                {38.4, 1.6},
                {38.4, 18.4},
                {1.6, 18.4},
                {1.6, 4.6},
                {4.6, 1.6}})};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 1.5, report, 3, 1);
  ASSERT_EQ(cut.size(), 3u);
  const TPath& hole = cut[1];
  // The pocket's widest point lies on its diagonal, as far from the
  // hole's sides as from the cut-off corner.
  const double widest = 6.2 / (2 + std::sqrt(2.0));
  EXPECT_NEAR(hole.StartX, widest, 0.02);
  EXPECT_NEAR(hole.StartY, widest, 0.02);
  EXPECT_GE(NearestTo(drawn, hole.StartX, hole.StartY), widest - 0.02);
  // Straight to the path, which runs half the kerf inside the hole.
  const TSpan lead = SpansOf(hole)[0];
  EXPECT_FALSE(lead.Piece.Arc);
  EXPECT_NEAR(LengthOf(lead), widest - 0.75, 0.02);
  EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
}

// Two parts 2 mm apart with a 1.5 mm kerf: the leads keep off the
// neighbour; 1 mm apart they cannot both come out to size and are named.
TEST(Kerf, LeadsAvoidANeighbourAndPartsTooCloseAreNamed) {
  for (const double gap : {2.0, 1.0}) {
    const std::vector<TPath> drawn = {SquarePath({0, 0}, 40),
                                      SquarePath({40 + gap, 0}, 40)};
    TCutOrderReport report;
    const std::vector<TPath> cut = Cut(drawn, 1.5, report);
    ASSERT_EQ(cut.size(), 2u);
    for (const TPath& p : cut) {
      // The lead-in and the lead-out of each part.
      const std::vector<TSpan> spans = SpansOf(p);
      std::vector<TPath> leads(2);
      for (const int end : {0, 1}) {
        const TSpan& lead = end == 0 ? spans.front() : spans.back();
        leads[end].StartX = lead.X0;
        leads[end].StartY = lead.Y0;
        leads[end].Pieces = {lead.Piece};
      }
      EXPECT_GE(ClosestApproach(leads, drawn), 0.75 - kGrid) << gap;
      EXPECT_GE(NearestTo(drawn, p.StartX, p.StartY), 0.75 + 0.75) << gap;
    }
    if (gap > 1.5) {
      EXPECT_TRUE(report.Kerf.CloseParts.empty());
      EXPECT_GE(ClosestApproach(cut, drawn), 0.75 - kGrid);
    } else {
      EXPECT_EQ(report.Kerf.CloseParts.size(), 1u);
      EXPECT_NE(KerfSummary(report).find("детали ближе ширины реза: 1"),
                std::string::npos);
    }
  }
}

// A kerf of 0 leaves the cut-ready program as it is.
TEST(Kerf, ZeroKerfIsTheCutReadyOrder) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 100),
                                    CirclePath({50, 50}, 10),
                                    testing::LinePath({-5, -5}, {-5, 50})};
  TCutOrderReport plain_report, zero_report;
  const std::vector<TPath> plain = OrderForCutting(drawn, {}, plain_report);
  const std::vector<TPath> zero = Cut(drawn, 0, zero_report, 5, 2);
  ASSERT_EQ(plain.size(), zero.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].StartX, zero[i].StartX);
    EXPECT_EQ(plain[i].StartY, zero[i].StartY);
    ASSERT_EQ(plain[i].Pieces.size(), zero[i].Pieces.size());
    for (std::size_t k = 0; k < plain[i].Pieces.size(); ++k) {
      EXPECT_EQ(plain[i].Pieces[k].X, zero[i].Pieces[k].X);
      EXPECT_EQ(plain[i].Pieces[k].Y, zero[i].Pieces[k].Y);
    }
  }
  EXPECT_EQ(zero_report.CutLength, plain_report.CutLength);
  EXPECT_EQ(KerfSummary(zero_report), "");
}

// An open chain stays on its line and starts at its own end.
TEST(Kerf, OpenChainsAreCutOnTheirLine) {
  const std::vector<TPath> drawn = {SquarePath({0, 0}, 20),
                                    testing::LinePath({30, 0}, {30, 20})};
  TCutOrderReport report;
  const std::vector<TPath> cut = Cut(drawn, 2, report);
  ASSERT_EQ(cut.size(), 2u);
  const TPath& open = cut[0].Pieces.size() == 1 ? cut[0] : cut[1];
  ASSERT_EQ(open.Pieces.size(), 1u);
  EXPECT_EQ(open.StartX, 30);
  EXPECT_EQ(open.Pieces[0].X, 30);
  EXPECT_EQ(std::fabs(open.StartY - open.Pieces[0].Y), 20);
}

TEST(Kerf, ReportShowsTenPositionsOfALongList) {
  TCutOrderReport report;
  report.Kerf.Kerf = 2;
  for (int i = 0; i < 12; ++i) report.Kerf.SmallHoles.push_back({i * 1.0, 0});
  const std::string text = KerfSummary(report);
  EXPECT_NE(text.find("(9.00, 0.00) и ещё 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("(10.00, 0.00)"), std::string::npos);
  const std::string json = KerfJson(report);
  EXPECT_NE(json.find("\"small_holes\":{\"count\":12,\"at\":[[0.00,0.00],"),
            std::string::npos)
      << json;
  EXPECT_EQ(json.find("[10.00,0.00]"), std::string::npos);
}

}  // namespace
}  // namespace kerflow
