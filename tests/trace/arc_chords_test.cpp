// Arcs as chains of chords of 0.02 mm sagitta.
#include "trace/arc_chords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/support/record_sink.h"

namespace kerflow {
namespace {

using testing::VectorSink;

TEST(ArcChords, VectorAngleByQuadrantAndDeadBand) {
  const struct {
    double x, y, angle;
  } cases[] = {
      {1, 0, 0.0},
      {0, 1, kHalfPi},
      {0, -1, kThreeHalfPi},
      {-1, 0, kPi},
      {0.0005, -1, kThreeHalfPi},
      {-1, 0.0005, kPi},
      {1, -0.0009, 0.0},
      {0.0005, 0.0005, 0.0},      // r within the dead band
      {0.0009, 0.0009, kHalfPi},  // both small, r above it: the Y axis
      {0.0009, -0.0009, kThreeHalfPi},
      {1, 1, std::atan(1.0)},
      {-1, 1, kPi - std::atan(1.0)},
      {-1, -1, kPi + std::atan(1.0)},
      {1, -1, kTwoPi - std::atan(1.0)},
      {3, 4, std::atan(4.0 / 3.0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VectorAngle(c.x, c.y), c.angle) << c.x << ", " << c.y;
  }
}

TEST(ArcChords, ChordLengthTable) {
  const struct {
    double radius, chord;
  } cases[] = {{1, 0},  {1.5, 0}, {1.572, 0}, {1.573, 1}, {1.58, 1}, {10, 1},
               {25, 2}, {50, 3},  {100, 4},   {500, 9},   {1000, 13}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChordLength(c.radius), c.chord) << c.radius;
  }
}

struct ArcFixture {
  VectorSink sink;
  double time = 0.0;
  TArcRun run{sink, time};
  ArcFixture(double radius, int motion) {
    run.Radius = radius;
    run.Motion = motion;
    run.Feed = 600;
    run.BlockNumber = 12;
    run.Jet = -1;
    run.Contour = 4;
    run.LineNo = 9;
  }
};

TEST(ArcChords, FullCircleOfRadiusTenGives63Chords) {
  for (int motion : {2, 3}) {
    SCOPED_TRACE(motion);
    ArcFixture f(10, motion);
    EXPECT_EQ(WriteArc(f.run, 10, 0, 10, 0, 0, 0), 63);
    ASSERT_EQ(f.sink.Records.size(), 63u);
    const double step = (motion == 2 ? -1 : 1) * kTwoPi / 63;
    double length = 0;
    double x = 10;
    double y = 0;
    for (int k = 1; k <= 63; ++k) {
      const TMotionStep& s = f.sink.Records[k - 1];
      EXPECT_EQ(Val(s.StartX), x);
      EXPECT_EQ(Val(s.StartY), y);
      if (k < 63) {
        EXPECT_NEAR(Val(s.EndX), 10 * std::cos(k * step), 1e-12);
        EXPECT_NEAR(Val(s.EndY), 10 * std::sin(k * step), 1e-12);
      } else {
        EXPECT_EQ(Val(s.EndX), 10.0);  // exactly the end point
        EXPECT_EQ(Val(s.EndY), 0.0);
      }
      // The arc's own fields, with the counter whatever the jet.
      EXPECT_EQ(Val(s.BlockNumber), 12);
      EXPECT_EQ(Val(s.Contour), 4);
      EXPECT_EQ(Val(s.Jet), -1);
      EXPECT_EQ(Val(s.LineNo), 9);
      EXPECT_EQ(Val(s.StartSpeed), 10.0);
      EXPECT_EQ(Val(s.Speed), 10.0);
      EXPECT_EQ(Val(s.EndSpeed), 10.0);
      length +=
          std::sqrt((s.EndX - x) * (s.EndX - x) + (s.EndY - y) * (s.EndY - y));
      x = Val(s.EndX);
      y = Val(s.EndY);
    }
    EXPECT_NEAR(f.time, length / 600 * 60, 1e-9);
  }
}

TEST(ArcChords, QuarterArcDirection) {
  // (10, 0) to (0, 10) around the origin: G3 through the first quadrant,
  // G2 through the other three.
  ArcFixture ccw(10, 3);
  EXPECT_EQ(WriteArc(ccw.run, 10, 0, 0, 10, 0, 0), 16);  // 15.7 mm / 1 mm
  for (const TMotionStep& s : ccw.sink.Records) {
    EXPECT_GE(Val(s.EndX), 0.0);
    EXPECT_GE(Val(s.EndY), 0.0);
  }
  ArcFixture cw(10, 2);
  EXPECT_EQ(WriteArc(cw.run, 10, 0, 0, 10, 0, 0), 47);  // 47.1 mm / 1 mm
  double cw_min_x = 0;
  double cw_min_y = 0;
  for (const TMotionStep& s : cw.sink.Records) {
    cw_min_x = std::min(cw_min_x, Val(s.EndX));
    cw_min_y = std::min(cw_min_y, Val(s.EndY));
  }
  EXPECT_LT(cw_min_x, -9.9);
  EXPECT_LT(cw_min_y, -9.9);
  EXPECT_LT(Val(cw.sink.Records[0].EndY), 0.0);  // first chord goes down
}

TEST(ArcChords, SmallArcs) {
  {  // R = 1: one chord from start to end, whatever the sweep
    ArcFixture f(1, 3);
    EXPECT_EQ(WriteArc(f.run, 1, 0, -1, 0, 0, 0), 1);
    ASSERT_EQ(f.sink.Records.size(), 1u);
    EXPECT_EQ(Val(f.sink.Records[0].StartX), 1.0);
    EXPECT_EQ(Val(f.sink.Records[0].EndX), -1.0);
    EXPECT_NEAR(f.time, 0.2, 1e-12);
  }
  {  // a full circle of R = 1: one record of zero length
    ArcFixture f(1, 2);
    EXPECT_EQ(WriteArc(f.run, 0, 1, 0, 1, 0, 0), 1);
    ASSERT_EQ(f.sink.Records.size(), 1u);
    EXPECT_EQ(Val(f.sink.Records[0].StartY), Val(f.sink.Records[0].EndY));
    EXPECT_EQ(f.time, 0.0);
  }
  {  // R = 0.01: nothing at all
    ArcFixture f(0.01, 3);
    EXPECT_EQ(WriteArc(f.run, 0.01, 0, 0, 0.01, 0, 0), 1);
    EXPECT_TRUE(f.sink.Records.empty());
    EXPECT_EQ(f.time, 0.0);
  }
}

TEST(ArcChords, FailedChordStopsTheArc) {
  ArcFixture f(10, 3);
  f.sink.FailAt = 5;
  EXPECT_EQ(WriteArc(f.run, 10, 0, 10, 0, 0, 0), 0);
  EXPECT_EQ(f.sink.Records.size(), 5u);
  ArcFixture last(10, 3);
  last.sink.FailAt = 62;  // the closing chord
  EXPECT_EQ(WriteArc(last.run, 10, 0, 10, 0, 0, 0), 0);
}

TEST(ArcChords, HugeRadiusIsBounded) {
  class CountingSink final : public TRecordSink {
   public:
    bool Append(const TMotionStep&) override {
      ++count;
      return true;
    }
    std::int64_t count = 0;
  } sink;
  double time = 0;
  TArcRun run{sink, time};
  run.Radius = 1e13;
  run.Motion = 3;
  run.Feed = 600;
  EXPECT_EQ(WriteArc(run, 1e13, 0, 1e13, 0, 0, 0), kMaxChordsPerArc);
  EXPECT_EQ(sink.count, kMaxChordsPerArc);
}

// The extents of an arc are those of the true arc: its ends and the points
// of its circle at the quarter angles its sweep passes, exactly.
TEST(ArcChords, ArcExtentsTakeInTheTrueArc) {
  const double s = 10 * std::sin(kPi / 6);  // 5
  const double c = 10 * std::cos(kPi / 6);  // 8.66
  const struct {
    const char* what;
    int motion;
    double radius, x0, y0, x1, y1, cx, cy;
    double min_x, min_y, max_x, max_y;
  } cases[] = {
      {"full circle", 2, 10, 10, 0, 10, 0, 0, 0, -10, -10, 10, 10},
      {"full circle off the origin", 3, 10, 110, 50, 110, 50, 100, 50, 90, 40,
       110, 60},
      {"quarter G3 through the first quadrant", 3, 10, 10, 0, 0, 10, 0, 0, 0, 0,
       10, 10},
      {"quarter G2 through the other three", 2, 10, 10, 0, 0, 10, 0, 0, -10,
       -10, 10, 10},
      {"30 to 150 degrees G3 passes 90 only", 3, 10, c, s, -c, s, 0, 0, -c, s,
       c, 10},
      {"30 to 150 degrees G2 passes 0, 270 and 180", 2, 10, c, s, -c, s, 0, 0,
       -10, -10, 10, s},
      {"a half circle of 1 mm is one chord but measures its bulge", 3, 1, 1, 0,
       -1, 0, 0, 0, -1, 0, 1, 1},
      {"a start inside the dead band of the axis passes 90", 3, 10, 0.0005, 10,
       -10, 0, 0, 0, -10, 0, 0.0005, 10},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    TExtents e;
    TakeInArc(e, t.motion, t.radius, t.x0, t.y0, t.x1, t.y1, t.cx, t.cy);
    EXPECT_EQ(e.MinX, t.min_x);
    EXPECT_EQ(e.MinY, t.min_y);
    EXPECT_EQ(e.MaxX, t.max_x);
    EXPECT_EQ(e.MaxY, t.max_y);
  }
  // A radius that is not a number leaves only the two ends.
  TExtents e;
  TakeInArc(e, 3, std::numeric_limits<double>::infinity(), 1, 2, 3, 4, 0, 0);
  EXPECT_EQ(e.MinX, 1.0);
  EXPECT_EQ(e.MinY, 2.0);
  EXPECT_EQ(e.MaxX, 3.0);
  EXPECT_EQ(e.MaxY, 4.0);
}

}  // namespace
}  // namespace kerflow
