// An arc's angles worked out once and handed on must give every figure that
// working them out again gives, to the last bit: the program is written
// from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "convert/cut_order/piece_geometry.h"
#include "convert/kerf/span_math.h"

namespace kerflow {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The rule as first written: the remainder of a whole turn, moved up by a
// turn below zero.
double TurnByRemainder(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

TEST(MeasuresOnce, AngleIntoATurnIsTheRemaindersFigure) {
  std::vector<double> angles = {
      0.0,        -0.0,        kTwoPi, -kTwoPi, kTwoPi / 2, -kTwoPi / 2,
      2 * kTwoPi, -3 * kTwoPi, 1e-300, -1e-300, 1e12,       -1e12};
  for (const double a : {kTwoPi, -kTwoPi, 2 * kTwoPi}) {
    angles.push_back(std::nextafter(a, 0.0));
    angles.push_back(std::nextafter(a, 2 * a));
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> wide(-20, 20);
  for (int k = 0; k < 20000; ++k) angles.push_back(wide(random));
  for (const double a : angles)
    EXPECT_TRUE(SameBits(Turn(a), TurnByRemainder(a))) << a;
}

// Arcs of every kind: both ways round, whole circles, sweeps a hair off a
// whole turn, radii from a micron to a hundred metres, far from the origin.
std::vector<TSpan> SomeArcs() {
  std::vector<TSpan> arcs;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> angle(-kTwoPi, kTwoPi);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 4000; ++k) {
    TSpan s;
    const double r = std::pow(10.0, -3 + 8 * unit(random));
    const double cx = (unit(random) - 0.5) * 2e4;
    const double cy = (unit(random) - 0.5) * 2e4;
    const double a0 = angle(random);
    double a1 = angle(random);
    if (k % 7 == 0) a1 = a0 + 1e-13;
    s.X0 = cx + r * std::cos(a0);
    s.Y0 = cy + r * std::sin(a0);
    s.Piece.X = k % 11 == 0 ? s.X0 : cx + r * std::cos(a1);
    s.Piece.Y = k % 11 == 0 ? s.Y0 : cy + r * std::sin(a1);
    s.Piece.Arc = true;
    s.Piece.CenterX = cx;
    s.Piece.CenterY = cy;
    s.Piece.Clockwise = k % 2 == 0;
    arcs.push_back(s);
  }
  return arcs;
}

TEST(MeasuresOnce, ArcFiguresMatchThoseWorkedOutAgain) {
  std::mt19937 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const TSpan& s : SomeArcs()) {
    const double from = StartAngle(s);
    const double sweep = SweepOf(s);
    ASSERT_TRUE(SameBits(SweepFrom(s, from), sweep));
    ASSERT_TRUE(SameBits(SweepBetween(s, from, EndAngle(s)), sweep));
    TBox once{s.X0, s.Y0, s.X0, s.Y0}, again = once;
    ExtendBoxSwept(once, s, from, sweep);
    ExtendBox(again, s);
    ASSERT_TRUE(
        SameBits(once.MinX, again.MinX) && SameBits(once.MinY, again.MinY) &&
        SameBits(once.MaxX, again.MaxX) && SameBits(once.MaxY, again.MaxY));
    const PointsAlong along(s);
    ASSERT_TRUE(SameBits(along.Length(), LengthOf(s)));
    const TTurnedSpan turned = Turned(s);
    for (int k = 0; k < 8; ++k) {
      const double t = k < 2 ? k : unit(random);
      double x = 0, y = 0, ax = 0, ay = 0, dx = 0, dy = 0, bx = 0, by = 0;
      along.At(t, x, y);
      PointAlong(s, t, ax, ay);
      ASSERT_TRUE(SameBits(x, ax) && SameBits(y, ay));
      PointAndDirectionAlong(s, t, bx, by, dx, dy);
      double ex = 0, ey = 0;
      DirectionAlong(s, t, ex, ey);
      ASSERT_TRUE(SameBits(bx, ax) && SameBits(by, ay) && SameBits(dx, ex) &&
                  SameBits(dy, ey));
      // A point off the arc, inside and outside its circle.
      const double px = x + (unit(random) - 0.5) * 3;
      const double py = y + (unit(random) - 0.5) * 3;
      ASSERT_TRUE(
          SameBits(DistanceToSwept(s, px, py, turned.From, turned.Sweep),
                   DistanceTo(s, px, py)));
    }
  }
}

}  // namespace
}  // namespace kerflow
