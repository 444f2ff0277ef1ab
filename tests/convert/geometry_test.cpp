// The maths of full geometry, each piece alone: object coordinates, block
// placements, conics, NURBS and fit-point splines, and the fitting of
// curves by arcs within the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "convert/geometry/conic.h"
#include "convert/geometry/curve_fit.h"
#include "convert/geometry/placement.h"
#include "convert/geometry/spline.h"

namespace kerflow {
namespace {

constexpr double kPi = 3.141592653589793;

// The curve between t0 and t1 as a dense chain of points.
std::vector<TVec2> Chain(const PlaneCurve& curve, double t0, double t1) {
  constexpr int kPoints = 4000;
  std::vector<TVec2> chain(kPoints + 1);
  TVec2 d;
  for (int i = 0; i <= kPoints; ++i)
    curve.Eval(t0 + (t1 - t0) * i / kPoints, chain[i], d);
  return chain;
}

double SegmentDistance(TVec2 p, TVec2 a, TVec2 b) {
  const TVec2 ab = b - a;
  const double l2 = Dot(ab, ab);
  const double u = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0;
  return Length(p - (a + u * ab));
}

// The largest distance from the points of the pieces of a path to the
// curve's chain: each piece sampled densely, each sample measured against
// the part of the chain near the piece.
double PathDeviation(const std::vector<TVec2>& chain, const TPath& path) {
  double worst = 0;
  TVec2 from{path.StartX, path.StartY};
  std::size_t near = 0;  // the chain runs along the path
  for (const TPathPiece& piece : path.Pieces) {
    const TVec2 to{piece.X, piece.Y};
    const TVec2 c{piece.CenterX, piece.CenterY};
    double sweep = 0;
    if (piece.Arc) {
      sweep = std::atan2(Cross(from - c, to - c), Dot(from - c, to - c));
      if (piece.Clockwise && sweep > 0) sweep -= 2 * kPi;
      if (!piece.Clockwise && sweep < 0) sweep += 2 * kPi;
    }
    for (int k = 0; k <= 50; ++k) {
      const double u = k / 50.0;
      TVec2 p = from + u * (to - from);
      if (piece.Arc) {
        const double a = std::atan2(from.Y - c.Y, from.X - c.X) + sweep * u;
        p = c + Length(from - c) * TVec2{std::cos(a), std::sin(a)};
      }
      double best = 1e300;
      std::size_t best_i = near;
      const std::size_t lo = near > 200 ? near - 200 : 0;
      const std::size_t hi = std::min(chain.size() - 1, near + 400);
      for (std::size_t i = lo; i < hi; ++i) {
        const double d = SegmentDistance(p, chain[i], chain[i + 1]);
        if (d < best) {
          best = d;
          best_i = i;
        }
      }
      near = best_i;
      worst = std::max(worst, best);
    }
    from = to;
  }
  return worst;
}

TEST(ObjectCoordinates, PlainAndMirroredDirectionsAreExact) {
  const TPlacement plain = ObjectCoordinates({0, 0, 1});
  EXPECT_TRUE(plain.IsIdentity());
  // (0, 0, -1): x turns round, y stays, to the bit.
  const TPlaneMap mirror = PlaneMapOf({}, {0, 0, -1}, 0);
  const TVec2 p = mirror.Point({12.345, -6.789});
  EXPECT_EQ(p.X, -12.345);
  EXPECT_EQ(p.Y, -6.789);
  EXPECT_LT(mirror.Det(), 0);
  EXPECT_TRUE(mirror.IsSimilarity());
}

TEST(ObjectCoordinates, ArbitraryAxisRuleForATiltedDirection) {
  // Extrusion along +x: far from the pole, so Ax = Wz x N = (0, 1, 0) and
  // Ay = N x Ax = (0, 0, 1).
  const TPlacement ocs = ObjectCoordinates({2, 0, 0});
  const TVec3 x = ocs.Vector({1, 0, 0});
  const TVec3 y = ocs.Vector({0, 1, 0});
  const TVec3 z = ocs.Vector({0, 0, 1});
  EXPECT_NEAR(x.Y, 1, 1e-15);
  EXPECT_NEAR(y.Z, 1, 1e-15);
  EXPECT_NEAR(z.X, 1, 1e-15);
  // Near the pole Wy is used: N = (0.01, 0, 1) gives Ax close to +x.
  const TVec3 ax = ObjectCoordinates({0.01, 0, 1}).Vector({1, 0, 0});
  EXPECT_GT(ax.X, 0.99);
  // A tilted plane seen from above squeezes circles into ellipses.
  const TPlaneMap tilted = PlaneMapOf({}, {0, 1, 1}, 0);
  EXPECT_FALSE(tilted.IsSimilarity());
}

TEST(InsertPlacement, BasePointScaleRotationAndArrayCell) {
  // Base (1, 1); inserted at (10, 20), scaled 2 and 3, turned 90 degrees;
  // the cell one column over with spacing 5 lies 5 further along the
  // turned x axis.
  const TPlacement p =
      InsertPlacement({1, 1, 0}, {10, 20, 0}, {2, 3, 1}, 90, {0, 0, 1}, {5, 0});
  const TVec3 base = p.Point({1, 1, 0});
  EXPECT_NEAR(base.X, 10, 1e-12);
  EXPECT_NEAR(base.Y, 25, 1e-12);
  const TVec3 q = p.Point({2, 2, 0});  // (1, 1) from the base: (2, 3) scaled
  EXPECT_NEAR(q.X, 10 - 3, 1e-12);
  EXPECT_NEAR(q.Y, 25 + 2, 1e-12);
}

TEST(InsertPlacement, NestingComposesInnerFirst) {
  const TPlacement outer =
      InsertPlacement({}, {100, 0, 0}, {1, 1, 1}, 0, {0, 0, 1}, {});
  const TPlacement inner =
      InsertPlacement({}, {0, 0, 0}, {-1, 1, 1}, 0, {0, 0, 1}, {});
  const TVec3 p = outer.After(inner).Point({3, 4, 0});
  EXPECT_EQ(p.X, 97);
  EXPECT_EQ(p.Y, 4);
}

TEST(Conic, CircleTestAndDirection) {
  EXPECT_TRUE((TConic{{0, 0}, {5, 0}, {0, 5}}.IsCircle()));
  EXPECT_TRUE((TConic{{0, 0}, {0, 5}, {-5, 0}}.IsCircle()));
  EXPECT_FALSE((TConic{{0, 0}, {5, 0}, {0, 4}}.IsCircle()));
  TPath path;
  path.StartX = 5;
  AppendConicArc({{0, 0}, {5, 0}, {0, -5}}, 0, kPi / 2, {0, -5}, path);
  ASSERT_EQ(path.Pieces.size(), 1u);
  EXPECT_TRUE(path.Pieces[0].Arc);
  EXPECT_TRUE(path.Pieces[0].Clockwise);
}

// The distance from p to the ellipse x^2/a^2 + y^2/b^2 = 1, by a dense
// search over its parameter refined by Newton steps.
double EllipseDistance(double a, double b, double x, double y) {
  double best = 1e300;
  double best_t = 0;
  for (int i = 0; i < 3600; ++i) {
    const double t = 2 * kPi * i / 3600;
    const double d = std::hypot(a * std::cos(t) - x, b * std::sin(t) - y);
    if (d < best) {
      best = d;
      best_t = t;
    }
  }
  double t = best_t;
  for (int k = 0; k < 20; ++k) {
    const double px = a * std::cos(t), py = b * std::sin(t);
    const double dx = -a * std::sin(t), dy = b * std::cos(t);
    const double ddx = -px, ddy = -py;
    const double f = (px - x) * dx + (py - y) * dy;
    const double g = dx * dx + dy * dy + (px - x) * ddx + (py - y) * ddy;
    if (g == 0) break;
    t -= f / g;
  }
  return std::min(best, std::hypot(a * std::cos(t) - x, b * std::sin(t) - y));
}

TEST(CurveFit, EllipseWithinToleranceJoinedAndEndingExactly) {
  struct Case {
    double a, b, t0, t1;
  };
  const Case cases[] = {{50, 20, 0, 2 * kPi},
                        {300, 1, 0, 2 * kPi},
                        {5, 4.9, 0.3, 2.0},
                        {1000, 400, -1, 0.5}};
  for (const Case& c : cases) {
    const TConic conic{{0, 0}, {c.a, 0}, {0, c.b}};
    TPath path;
    const TVec2 start = conic.At(c.t0);
    const TVec2 end = conic.At(c.t1);
    path.StartX = start.X;
    path.StartY = start.Y;
    AppendConicArc(conic, c.t0, c.t1, end, path);
    ASSERT_FALSE(path.Pieces.empty());
    EXPECT_EQ(path.Pieces.back().X, end.X);
    EXPECT_EQ(path.Pieces.back().Y, end.Y);
    const ConicCurve curve(conic);
    const double worst = PathDeviation(Chain(curve, c.t0, c.t1), path);
    TVec2 from = start;
    for (const TPathPiece& piece : path.Pieces) {
      if (piece.Arc) {
        // Each arc starts and ends on its own circle.
        const double rs =
            std::hypot(from.X - piece.CenterX, from.Y - piece.CenterY);
        const double re =
            std::hypot(piece.X - piece.CenterX, piece.Y - piece.CenterY);
        EXPECT_NEAR(rs, re, 1e-6 * rs) << c.a << " " << c.b;
      }
      from = {piece.X, piece.Y};
    }
    EXPECT_LE(worst, kCurveTolerance) << c.a << " " << c.b;
    // Arcs rather than many short lines: a few pieces per quarter.
    EXPECT_LT(path.Pieces.size(), 200u) << c.a << " " << c.b;
    // The joints against the analytic distance: on the curve, or (a
    // biarc's middle joint) within the tolerance.
    for (const TPathPiece& piece : path.Pieces) {
      EXPECT_LE(EllipseDistance(c.a, c.b, piece.X, piece.Y), kCurveTolerance);
    }
  }
}

// A rational quadratic NURBS of nine points is an exact circle.
TNurbs CircleNurbs(double r) {
  const double w = std::sqrt(0.5);
  TNurbs n;
  n.Degree = 2;
  n.Points = {{r, 0},   {r, r},  {0, r},  {-r, r}, {-r, 0},
              {-r, -r}, {0, -r}, {r, -r}, {r, 0}};
  n.Weights = {1, w, 1, w, 1, w, 1, w, 1};
  n.Knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  return n;
}

TEST(Nurbs, RationalQuadraticIsAnExactCircle) {
  TNurbs n = CircleNurbs(10);
  ASSERT_TRUE(MakeUsable(n));
  for (int span = 2; span <= 8; span += 2) {
    for (int k = 0; k <= 10; ++k) {
      const double t =
          n.Knots[span] + (n.Knots[span + 1] - n.Knots[span]) * k / 10;
      TVec2 p, d;
      EvalNurbs(n, span, t, p, d);
      EXPECT_NEAR(std::hypot(p.X, p.Y), 10, 1e-12);
      EXPECT_NEAR(p.X * d.X + p.Y * d.Y, 0, 1e-9);  // tangent to the circle
    }
  }
  TPath path;
  path.StartX = 10;
  AppendNurbs(n, true, path);
  EXPECT_EQ(path.Pieces.back().X, 10);
  EXPECT_EQ(path.Pieces.back().Y, 0);
  for (const TPathPiece& piece : path.Pieces) {
    // The fitted arcs are the circle itself.
    ASSERT_TRUE(piece.Arc);
    EXPECT_NEAR(piece.CenterX, 0, 1e-6);
    EXPECT_NEAR(piece.CenterY, 0, 1e-6);
    EXPECT_FALSE(piece.Clockwise);
  }
}

TEST(Nurbs, DerivativeMatchesTheDifferenceQuotient) {
  TNurbs n;
  n.Degree = 3;
  n.Points = {{0, 0}, {10, 30}, {40, -10}, {60, 20}, {80, 0}, {90, 40}};
  n.Weights = {1, 2, 0.5, 1, 3, 1};
  ASSERT_TRUE(MakeUsable(n));  // a clamped uniform knot vector is made
  ASSERT_EQ(n.Knots.size(), 10u);
  for (int span = 3; span <= 5; ++span) {
    const double t = (n.Knots[span] + n.Knots[span + 1]) / 2;
    TVec2 p, d, p1, p2, unused;
    EvalNurbs(n, span, t, p, d);
    EvalNurbs(n, span, t + 1e-6, p1, unused);
    EvalNurbs(n, span, t - 1e-6, p2, unused);
    EXPECT_NEAR(d.X, (p1.X - p2.X) / 2e-6, 1e-4 * (1 + std::fabs(d.X)));
    EXPECT_NEAR(d.Y, (p1.Y - p2.Y) / 2e-6, 1e-4 * (1 + std::fabs(d.Y)));
  }
  // Clamped: the curve starts and ends at its end control points.
  EXPECT_NEAR(NurbsStart(n).X, 0, 1e-12);
  TPath path;
  AppendNurbs(n, false, path);
  EXPECT_NEAR(path.Pieces.back().X, 90, 1e-12);
  EXPECT_NEAR(path.Pieces.back().Y, 40, 1e-12);
}

// A whole NURBS curve as the fitting's tests see it: the span found by
// search.
class WholeNurbs final : public PlaneCurve {
 public:
  explicit WholeNurbs(const TNurbs& n) : n_(n) {}
  void Eval(double t, TVec2& point, TVec2& derivative) const override {
    int span = n_.Degree;
    const int last = static_cast<int>(n_.Points.size()) - 1;
    while (span < last && !(t < n_.Knots[span + 1])) ++span;
    EvalNurbs(n_, span, t, point, derivative);
  }

 private:
  const TNurbs& n_;
};

TEST(CurveFit, WigglySplinesWithinTolerance) {
  // Seeded pseudo-random control polygons of several degrees, some
  // weighted: every piece is measured against the curve densely.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 10000) / 10000;
  };
  for (const int degree : {2, 3, 5, 7}) {
    TNurbs n;
    n.Degree = degree;
    for (int i = 0; i < 14; ++i) {
      n.Points.push_back({i * 8.0, 40 * next() - 20});
      n.Weights.push_back(degree % 2 == 1 ? 0.5 + 2 * next() : 1.0);
    }
    ASSERT_TRUE(MakeUsable(n));
    TPath path;
    const TVec2 start = NurbsStart(n);
    path.StartX = start.X;
    path.StartY = start.Y;
    AppendNurbs(n, false, path);
    const WholeNurbs curve(n);
    const double worst = PathDeviation(
        Chain(curve, n.Knots[n.Degree], n.Knots[n.Points.size()]), path);
    const TVec2 from = PathEnd(path);
    EXPECT_LE(worst, kCurveTolerance) << "degree " << degree;
    EXPECT_NEAR(from.X, n.Points.back().X, 1e-9);
    EXPECT_NEAR(from.Y, n.Points.back().Y, 1e-9);
  }
}

TEST(Nurbs, UnusableSplinesAreRefused) {
  TNurbs one_point;
  one_point.Points = {{0, 0}};
  EXPECT_FALSE(MakeUsable(one_point));
  TNurbs no_degree;
  no_degree.Degree = 0;
  no_degree.Points = {{0, 0}, {1, 1}};
  EXPECT_FALSE(MakeUsable(no_degree));
  TNurbs high;
  high.Degree = 7;  // more than the points allow: lowered to 1
  high.Points = {{0, 0}, {1, 1}};
  ASSERT_TRUE(MakeUsable(high));
  EXPECT_EQ(high.Degree, 1);
}

TEST(FitPointCubic, PassesThroughTheFitPointsSmoothly) {
  const std::vector<TVec3> fit = {
      {0, 0, 0}, {10, 5, 0}, {20, -3, 0}, {35, 0, 0}, {40, 10, 0}};
  const TVec3 start{1, 0, 0}, end{0, 1, 0};
  for (const bool tangents : {false, true}) {
    const auto pieces = FitPointCubic(fit, tangents ? &start : nullptr,
                                      tangents ? &end : nullptr);
    ASSERT_EQ(pieces.size(), 4u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].P0.X, fit[i].X);
      EXPECT_EQ(pieces[i].P1.Y, fit[i + 1].Y);
      if (i > 0) {
        // The same tangent direction on both sides of a fit point (C1 in
        // the common parameter; the derivatives scale with the pieces).
        const TVec3 a = pieces[i - 1].D1, b = pieces[i].D0;
        EXPECT_NEAR(a.X * b.Y - a.Y * b.X, 0, 1e-9 * Length(a) * Length(b));
      }
    }
    if (tangents) {
      EXPECT_NEAR(pieces[0].D0.Y, 0, 1e-12);
      EXPECT_NEAR(pieces.back().D1.X, 0, 1e-12);
    }
  }
}

}  // namespace
}  // namespace kerflow
