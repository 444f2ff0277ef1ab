// The measures under the order: arcs' bounds, lengths and ray crossings
// against a fine polygon, the nearest-point tree against a plain search,
// and the point clusters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "convert/cut_order/nearest_points.h"
#include "convert/cut_order/point_clusters.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::PointAlong;
using testing::XY;

// A closed outline of lines and arcs: a rounded slot with a notch.
TPath SlotOutline() {
  // The outline starts with the bottom line from (0, 0) to (40, 0). The pieces below close it back
  // at (0, 0), so it spans x from -10 to 50 and y from 0 to 20. The random points of the test
  // reach a margin outside that on every side.
  TPath p = testing::LinePath({0, 0}, {40, 0});
  // Each call appends a piece ending at (x, y). With the defaults it is a straight line; an arc
  // also needs its centre and its turning sense.
  const auto add = [&p](double x, double y, bool arc = false, double cx = 0,
                        double cy = 0, bool cw = false) {
    TPathPiece piece;
    piece.X = x;
    piece.Y = y;
    piece.Arc = arc;
    piece.CenterX = cx;
    piece.CenterY = cy;
    piece.Clockwise = cw;
    p.Pieces.push_back(piece);
  };
  add(40, 20, true, 40, 10, false);  // right end, counter-clockwise
  add(30, 20);
  add(20, 20, true, 25, 20, true);  // a notch bulging down, clockwise
  add(0, 20);
  add(0, 0, true, 0, 10, false);  // left end, bulging out to the left
  return p;
}

// Each arc is sampled at 1000 points and each line only at its start. Every span's end is the next
// span's start, and for the last span that is the outline's first point, so nothing is lost.
std::vector<XY> Flattened(const TPath& path) {
  std::vector<XY> points;
  for (const auto& s : testing::SpansOf(path)) {
    const int steps = s.Piece.Arc ? 1000 : 1;
    for (int k = 0; k < steps; ++k)
      points.push_back(PointAlong(s, static_cast<double>(k) / steps));
  }
  return points;
}

// Even-odd ray casting along +x. j trails i and starts at the last vertex, so the closing edge is
// tested too. The half-open test on y counts a vertex lying exactly at py for only one of its two
// edges.
bool InsidePolygon(const std::vector<XY>& poly, double px, double py) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > py) != (poly[j].y > py) &&
        px < poly[j].x + (py - poly[j].y) * (poly[i].x - poly[j].x) /
                             (poly[i].y - poly[j].y)) {
      inside = !inside;
    }
  }
  return inside;
}

TEST(PieceGeometry, RayCrossingsAgreeWithAFinePolygon) {
  const TPath outline = SlotOutline();
  const std::vector<XY> poly = Flattened(outline);
  std::mt19937 rnd(3);
  std::uniform_real_distribution<double> x(-15, 55);
  std::uniform_real_distribution<double> y(-5, 25);
  int checked = 0;
  for (int i = 0; i < 6000; ++i) {
    const double px = x(rnd);
    // The line y = 10 runs through the outermost points of both end arcs, (50, 10) and (-10, 10).
    // Hitting an arc there tests that an extreme point is not counted twice or missed.
    const double py = i % 10 == 0 ? 10 : y(rnd);  // through the arcs' ends
    double clearance = 1e300;
    int crossings = 0;
    for (const auto& s : testing::SpansOf(outline)) {
      clearance = std::min(clearance, DistanceTo(s, px, py));
      crossings += RayCrossings(s, px, py);
    }
    // Points this close to the outline are skipped, because there the chords and the true arcs may
    // disagree. For a radius-10 half circle cut into 1000 chords, the chords stray only about
    // 1.2e-5, far inside 0.01.
    if (clearance < 0.01) continue;
    ++checked;
    // An odd number of crossings means the point is inside.
    ASSERT_EQ(crossings % 2 == 1, InsidePolygon(poly, px, py))
        << px << ", " << py;
  }
  // At least 4500 of the 6000 points must be far enough from the outline to be checked.
  EXPECT_GT(checked, 4500);
}

TEST(PieceGeometry, BoundsLengthAndAreaOfArcs) {
  struct Case {
    TSpan span;
    TBox box;
    double length;
    double area_term;
  };
  const auto arc = [](double x0, double y0, double x, double y, double cx,
                      double cy, bool cw) {
    TSpan s;
    s.X0 = x0;
    s.Y0 = y0;
    s.Piece.X = x;
    s.Piece.Y = y;
    s.Piece.Arc = true;
    s.Piece.CenterX = cx;
    s.Piece.CenterY = cy;
    s.Piece.Clockwise = cw;
    return s;
  };
  const double pi = kTwoPi / 2;
  const Case cases[] = {
      // A quarter from (10, 0) to (0, 10), counter-clockwise.
      {arc(10, 0, 0, 10, 0, 0, false), {0, 0, 10, 10}, 5 * pi, 25 * pi},
      // The same ends clockwise: three quarters through the bottom.
      {arc(10, 0, 0, 10, 0, 0, true), {-10, -10, 10, 10}, 15 * pi, -75 * pi},
      // A full circle.
      {arc(10, 0, 10, 0, 0, 0, false), {-10, -10, 10, 10}, 20 * pi, 100 * pi},
  };
  for (const Case& c : cases) {
    // The box is seeded with the start point only, so ExtendBox must add whatever the arc passes.
    // The clockwise case from angle 0 to 90 passes (0, -10) and (-10, 0), which gives (-10, -10,
    // 10, 10).
    TBox box{c.span.X0, c.span.Y0, c.span.X0, c.span.Y0};
    ExtendBox(box, c.span);
    EXPECT_NEAR(box.MinX, c.box.MinX, 1e-9);
    EXPECT_NEAR(box.MinY, c.box.MinY, 1e-9);
    EXPECT_NEAR(box.MaxX, c.box.MaxX, 1e-9);
    EXPECT_NEAR(box.MaxY, c.box.MaxY, 1e-9);
    EXPECT_NEAR(LengthOf(c.span), c.length, 1e-9);
    EXPECT_NEAR(SignedAreaTerm(c.span), c.area_term, 1e-9);
    // Reversing a span keeps its length and flips the sign of its area term.
    const TSpan back = Reversed(c.span);
    EXPECT_NEAR(LengthOf(back), c.length, 1e-9);
    EXPECT_NEAR(SignedAreaTerm(back), -c.area_term, 1e-9);
  }
}

TEST(NearestPoints, AgreesWithAPlainSearchWhilePointsComeAndGo) {
  std::mt19937 rnd(5);
  std::uniform_real_distribution<double> d(0, 100);
  std::vector<TOwnedPoint> points;
  for (std::uint32_t owner = 0; owner < 300; ++owner) {
    // Owner n gets n % 4 + 1 points, so owners hold one to four points each.
    for (std::uint32_t v = 0; v < 1 + owner % 4; ++v)
      points.push_back({std::floor(d(rnd)), std::floor(d(rnd)), owner, v});
  }
  NearestPoints tree(points);
  // All owners start inactive, so early queries can find no point at all.
  std::vector<bool> on(300, false);
  for (int step = 0; step < 3000; ++step) {
    const auto owner = static_cast<std::uint32_t>(rnd() % 300);
    on[owner] = !on[owner];
    tree.SetOwnerActive(owner, on[owner]);
    const double qx = d(rnd);
    const double qy = d(rnd);
    const TOwnedPoint* best = nullptr;
    double best_d2 = 0;
    for (const auto& p : points) {
      if (!on[p.Owner]) continue;
      const double d2 = (p.X - qx) * (p.X - qx) + (p.Y - qy) * (p.Y - qy);
      // Ties go to the lower owner, then to the lower vertex. The tree must break them the same
      // way.
      if (best == nullptr || d2 < best_d2 ||
          (d2 == best_d2 &&
           (p.Owner < best->Owner ||
            (p.Owner == best->Owner && p.Vertex < best->Vertex)))) {
        best = &p;
        best_d2 = d2;
      }
    }
    TOwnedPoint found;
    // Nearest returns false exactly when no active owner has a point.
    ASSERT_EQ(tree.Nearest(qx, qy, found), best != nullptr);
    if (best == nullptr) continue;
    EXPECT_EQ(found.Owner, best->Owner);
    EXPECT_EQ(found.Vertex, best->Vertex);
  }
}

TEST(PointClusters, JoinPointsWithinTheToleranceOfTheFirst) {
  PointClusters clusters(0.02);
  EXPECT_EQ(clusters.Add(0, 0), 0u);
  EXPECT_EQ(clusters.Add(0.015, 0), 0u);  // within 0.02 of (0, 0)
  // (0.03, 0) is within 0.02 of (0.015, 0) but 0.03 from (0, 0), the first point of cluster 0, so
  // it starts cluster 1.
  EXPECT_EQ(clusters.Add(0.03, 0), 1u);   // not of the first point
  // This point is 0.019 from (0, 0) and 0.011 from (0.03, 0), so it joins cluster 1.
  EXPECT_EQ(clusters.Add(0.019, 0), 1u);  // the nearer of the two
  EXPECT_EQ(clusters.Add(0.026, 0), 1u);
  // This point is about 0.0141 from (0, 0).
  EXPECT_EQ(clusters.Add(-0.01, -0.01), 0u);  // across a cell's border
  // Huge coordinates still land in a cell, and repeating the same point returns the same cluster.
  EXPECT_EQ(clusters.Add(1e300, -1e300), 2u);
  EXPECT_EQ(clusters.Add(1e300, -1e300), 2u);
  for (int i = 0; i < 5000; ++i) {  // many cells: the table grows
    // The points are 0.1 apart, well beyond the tolerance, so each one starts a new cluster,
    // numbered 3 + i.
    EXPECT_EQ(clusters.Add(i * 0.1 + 10, 3), 3u + i);
  }
  // This point is about 1.4e-4 from (10.2, 3), which is cluster 3 + 2.
  EXPECT_EQ(clusters.Add(10.2001, 3.0001), 5u);
}

TEST(PointClusters, AnnouncedPointsClusterAsUnannouncedOnes) {
  // Points in small crowds and alone, some across the blocks' edges.
  std::mt19937 rnd(9);
  std::uniform_real_distribution<double> spot(0, 50);
  // A jitter of ±0.03 on each axis puts crowd members both inside and outside the 0.02 tolerance.
  // That makes the result depend on the order the points arrive in.
  std::uniform_real_distribution<double> jitter(-0.03, 0.03);
  std::vector<XY> points;
  for (int i = 0; i < 4000; ++i) {
    const XY at{spot(rnd), spot(rnd)};
    points.push_back(at);
    for (int k = static_cast<int>(rnd() % 3); k > 0; --k)
      points.push_back({at.x + jitter(rnd), at.y + jitter(rnd)});
  }
  std::shuffle(points.begin(), points.end(), rnd);
  PointClusters plain(0.02);
  PointClusters announced(0.02);
  // Announcing every point in advance must not change any cluster number that Add returns.
  for (const XY& p : points) announced.Announce(p.x, p.y);
  std::vector<std::uint32_t> a;
  std::vector<std::uint32_t> b;
  for (const XY& p : points) {
    a.push_back(plain.Add(p.x, p.y));
    b.push_back(announced.Add(p.x, p.y));
  }
  EXPECT_EQ(a, b);
  // Some points did join a cluster.
  EXPECT_LT(plain.Count(), points.size());  // some points did cluster
}

}  // namespace
}  // namespace kerflow
