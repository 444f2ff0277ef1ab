// The size and run-time labels and what feeds them.
#include "trace/extents_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/record_sink.h"
#include "trace/trace_recorder.h"

namespace kerflow {
namespace {

// Halves round away from zero (2.5 to 3, -2.5 to -3), and a result that rounds to zero prints
// without a sign. -2e21 keeps all its digits even though it lies past the 64-bit integer range.
// Infinity and NaN give a result that tests false instead of text.
TEST(ExtentsTime, WholeNumbersRoundHalvesAwayFromZeroAndNeverShowMinusZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.5, "1"},   {1.5, "2"},
               {2.5, "3"},   {-0.5, "-1"},
               {-2.5, "-3"}, {0.49, "0"},
               {-0.4, "0"},  {-0.0, "0"},
               {59.6, "60"}, {-2e21, "-2000000000000000000000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWhole(c.value), c.text) << c.value;
  }
  EXPECT_FALSE(FormatWhole(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(FormatWhole(std::nan("")));
}

// Minutes appear only above 60 s. They come from the unrounded value and only the remainder is
// rounded: 60.4 is 1 min 0 s, 119.6 is 1 min and 59.6 rounded to 60 s, and 3725.5 is 62 min and
// 5.5 rounded to 6 s.
TEST(ExtentsTime, TimeLabels) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {60, "Приблизительное время работы 60 сек."},
      {90, "Приблизительное время работы 1 мин. 30 сек."},
      {119.6, "Приблизительное время работы 1 мин. 60 сек."},
      {3.69, "Приблизительное время работы 4 сек."},
      {11.2997, "Приблизительное время работы 11 сек."},
      {0, "Приблизительное время работы 0 сек."},
      {-0.3, "Приблизительное время работы 0 сек."},
      {60.4, "Приблизительное время работы 1 мин. 0 сек."},
      {3725.5, "Приблизительное время работы 62 мин. 6 сек."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeLabel(c.seconds), c.text) << c.seconds;
  }
  // An infinite time gets the undetermined label instead of a number.
  EXPECT_EQ(TimeLabel(std::numeric_limits<double>::infinity()),
            "Приблизительное время работы не определено");
}

// One point spans 0 x 0. Adding (100.75, 49.8) makes the width 100.75 - 0.25 = 100.5, which rounds
// to 101, and the height 49.8 + 0.2 = 50.
TEST(ExtentsTime, SizeLabels) {
  TExtents extents;
  EXPECT_EQ(SizeLabel(extents), "Размеры детали не определены");
  extents.TakeIn(0.25, -0.2);
  EXPECT_EQ(SizeLabel(extents), "Размеры детали в мм : 0 x 0");
  extents.TakeIn(100.75, 49.8);  // 100.5 x 50
  EXPECT_EQ(SizeLabel(extents), "Размеры детали в мм : 101 x 50");
  // Both coordinates are finite but their difference is not, so the undetermined label comes back.
  TExtents huge;
  huge.TakeIn(-1e308, 0);
  huge.TakeIn(1e308, 0);  // the width overflows
  EXPECT_EQ(SizeLabel(huge), "Размеры детали не определены");
}

TEST(ExtentsTime, MeasuredStraightMovesTakeInBothEndsAndTheTimeAlways) {
  testing::VectorSink sink;
  TTraceRecorder recorder(sink, false, 600);
  TMoveInfo work;  // no jet word yet: the feed decides
  work.Feed = 600;
  TMoveInfo idle;
  idle.Feed = 6000;
  ASSERT_TRUE(recorder.StraightMove(work, 0, 0, 100, 50));
  EXPECT_NEAR(recorder.RunTime(), 11.18034, 1e-5);
  ASSERT_TRUE(recorder.StraightMove(idle, 100, 50, 300, 80));  // not taken
  EXPECT_EQ(SizeLabel(recorder.Extents()), "Размеры детали в мм : 100 x 50");
  EXPECT_NEAR(recorder.RunTime(), 11.18034 + 2.02237, 1e-5);
  ASSERT_TRUE(recorder.StraightMove(work, 10, -5, 20, 5));  // the start too
  // The start (10, -5) lies below every earlier point, so MinY proves the start was taken in, not
  // only the end.
  EXPECT_EQ(recorder.Extents().MinY, -5.0);
}

// Which moves widen the extents: a cut whatever its feed, a shown idle
// move, and before the first jet word a move at the working speed.
TEST(ExtentsTime, WhichMovesAreMeasured) {
  // With a working speed of 600, feed 599 is exactly 1 off and not measured, while 600.9 is.
  const struct {
    const char* what;
    bool show_idle;
    int jet;
    bool jet_word_seen;
    double feed;
    bool measured;
  } cases[] = {
      {"a cut at the working speed", false, 1, true, 600, true},
      {"a cut at another feed", false, 1, true, 700, true},
      {"a traverse after a jet word, at the working speed", false, -1, true,
       600, false},
      {"a traverse after a jet word, shown", true, -1, true, 6000, true},
      {"no jet word yet, at the working speed", false, -1, false, 600, true},
      {"no jet word yet, within 1 mm/min", false, -1, false, 600.9, true},
      {"no jet word yet, exactly 1 mm/min off", false, -1, false, 599, false},
      {"no jet word yet, at the idle speed", false, -1, false, 6000, false},
      {"no jet word yet, at the idle speed, shown", true, -1, false, 6000,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::VectorSink sink;
    TTraceRecorder recorder(sink, c.show_idle, 600);
    TMoveInfo info;
    info.Jet = c.jet;
    info.JetWordSeen = c.jet_word_seen;
    info.Feed = c.feed;
    EXPECT_EQ(recorder.Measured(info), c.measured);
    ASSERT_TRUE(recorder.StraightMove(info, 1, 2, 3, 4));
    // The arc runs counter-clockwise with radius 1 from (3, 4) to (1, 4) about (2, 4), so it
    // crosses the top point (2, 5).
    ASSERT_EQ(recorder.ArcMove(info, 3, 1, 3, 4, 1, 4, 2, 4), 1);
    EXPECT_EQ(recorder.Extents().Any, c.measured);
    if (c.measured) {  // the arc's bulge (2, 5) is in, its chord is not
      EXPECT_EQ(recorder.Extents().MinX, 1.0);
      EXPECT_EQ(recorder.Extents().MinY, 2.0);
      EXPECT_EQ(recorder.Extents().MaxX, 3.0);
      EXPECT_EQ(recorder.Extents().MaxY, 5.0);
    }
    // The records and the time never depend on the measuring.
    ASSERT_EQ(sink.Records.size(), 2u);
    // The straight move adds sqrt(8). The arc adds 2, the distance between its ends, not its
    // half-circle length π.
    EXPECT_NEAR(recorder.RunTime(), (std::sqrt(8.0) + 2) / c.feed * 60, 1e-12);
  }
}

// Dwells are summed with their sign: 1230, 0 and -30 ms give 1.2 s. The one record carries -P in
// its Speed field.
TEST(ExtentsTime, DwellsAddTheirTimeForAnyP) {
  testing::VectorSink sink;
  TTraceRecorder recorder(sink, false, 600);
  TMoveInfo info;
  ASSERT_TRUE(recorder.Dwell(info, 1230));
  ASSERT_TRUE(recorder.Dwell(info, 0));
  ASSERT_TRUE(recorder.Dwell(info, -30));
  EXPECT_NEAR(recorder.RunTime(), 1.2, 1e-12);
  ASSERT_EQ(sink.Records.size(), 1u);  // only P > 0 writes a record
  EXPECT_EQ(Val(sink.Records[0].Speed), -1230.0);
  EXPECT_FALSE(recorder.Extents().Any);
}

// A zero feed of either sign yields 0 seconds instead of an infinite or NaN time.
TEST(ExtentsTime, FeedZeroTakesNoTime) {
  EXPECT_EQ(TravelSeconds(100, 0), 0.0);
  EXPECT_EQ(TravelSeconds(100, -0.0), 0.0);
  EXPECT_NEAR(TravelSeconds(111.8034, 600), 11.18034, 1e-9);
}

}  // namespace
}  // namespace kerflow
