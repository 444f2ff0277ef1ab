// Parts to size where thousands of parts crowd one place: the search for
// parts closer than the kerf and the room for the leads each stop after a
// budget of looks, and what they leave is named, never dropped. And the
// grid of drawn pieces lists a long piece only along its length, yet finds
// every piece near a point and every piece that crosses a piece.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/report_text.h"
#include "convert/kerf/span_math.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::ArcPath;
using testing::CirclePath;
using testing::LinePath;
using testing::Polyline;
using testing::SpansOf;
using testing::SquarePath;

// Circles of a vast radius whose centres lie 0.03 mm apart: each comes
// within the kerf of every other along half its length.
std::vector<TPath> NearlyOneCircle(int count) {
  std::vector<TPath> paths;
  for (int i = 0; i < count; ++i)
    paths.push_back(CirclePath({i * 0.03, 0}, 100000));
  return paths;
}

TEST(KerfCrowd, SpentBudgetsAreNamedAndEveryContourIsStillCut) {
  struct Case {
    std::size_t close_looks;
    std::uint64_t lead_looks;
    bool close_spent;
    bool lead_spent;
  };
  for (const Case c : {Case{1000, 0, true, false}, Case{0, 50, false, true},
                       Case{0, 0, false, false}}) {
    const std::vector<TPath> drawn = NearlyOneCircle(40);
    TKerfOptions kerf{1.5, 3, 1};
    kerf.CloseLooks = c.close_looks;
    kerf.LeadLooks = c.lead_looks;
    TCutOrderReport report;
    const std::vector<TPath> cut = OrderForCutting(drawn, {}, report, {}, kerf);
    const std::string summary = KerfSummary(report);
    SCOPED_TRACE(summary);
    // Every circle is cut, moved or on its drawn line.
    EXPECT_EQ(cut.size(), drawn.size());
    EXPECT_EQ(report.Kerf.ClosePartsUnchecked > 0, c.close_spent);
    EXPECT_EQ(summary.find("близость деталей проверена не полностью (не "
                           "проверено деталей: ") != std::string::npos,
              c.close_spent);
    // Unless the search stopped, each pair of circles is named once.
    if (!c.close_spent) {
      EXPECT_EQ(report.Kerf.CloseParts.size(), 40u * 39 / 2);
    }
    EXPECT_EQ(!report.Kerf.Crowded.empty(), c.lead_spent);
    EXPECT_EQ(summary.find("контуры в слишком тесном месте (вырезаны по "
                           "линии чертежа)") != std::string::npos,
              c.lead_spent);
    // A crowded circle is cut on its drawn line: no lead, no pierce off it.
    std::size_t on_line = 0;
    for (const TPath& p : cut) {
      if (p.Pieces.size() == 1 && p.Pieces[0].Arc &&
          std::fabs(std::hypot(p.StartX - p.Pieces[0].CenterX,
                               p.StartY - p.Pieces[0].CenterY) -
                    100000) < 1e-6)
        ++on_line;
    }
    EXPECT_EQ(on_line, report.Kerf.Crowded.size());
    EXPECT_NE(
        KerfJson(report).find("\"close_parts_unchecked\":" +
                              std::to_string(report.Kerf.ClosePartsUnchecked)),
        std::string::npos);
  }
}

// Plates with a round hole, a slot narrower than the kerf and a hole
// smaller than it, a millimetre apart: more contours than the threads take
// at once, each moved, led in and measured against its neighbours.
std::vector<TPath> CrowdedPlates(int side) {
  std::vector<TPath> paths;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const double x = 13.0 * i, y = 13.0 * j;
      paths.push_back(Polyline({{x, y},
                                {x + 12, y},
                                {x + 12, y + 12},
                                {x + 7, y + 12},
                                {x + 7, y + 5},
                                {x + 6, y + 5},
                                {x + 6, y + 12},
                                {x, y + 12},
                                {x, y}}));
      paths.push_back(CirclePath({x + 3, y + 4}, 1.5 + 0.01 * (i + j)));
      paths.push_back(CirclePath({x + 10, y + 3}, 0.5));
    }
  }
  return paths;
}

bool SamePaths(const std::vector<TPath>& a, const std::vector<TPath>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const TPath& p = a[k];
    const TPath& q = b[k];
    if (p.StartX != q.StartX || p.StartY != q.StartY || p.Layer != q.Layer ||
        p.Pieces.size() != q.Pieces.size())
      return false;
    for (std::size_t i = 0; i < p.Pieces.size(); ++i) {
      const TPathPiece& u = p.Pieces[i];
      const TPathPiece& v = q.Pieces[i];
      if (u.X != v.X || u.Y != v.Y || u.Arc != v.Arc ||
          u.Clockwise != v.Clockwise || u.CenterX != v.CenterX ||
          u.CenterY != v.CenterY)
        return false;
    }
  }
  return true;
}

bool SameSpots(const std::vector<TKerfSpot>& a,
               const std::vector<TKerfSpot>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].X != b[k].X || a[k].Y != b[k].Y) return false;
  return true;
}

// The contours are moved and led in on several threads, yet the program
// and the report are those of one thread, down to which contours a budget
// of looks spent partway leaves on their drawn line.
TEST(KerfCrowd, AnyNumberOfThreadsCutsAsOne) {
  const std::vector<TPath> drawn = CrowdedPlates(32);
  bool spent_partway = false;
  for (const std::uint64_t lead_looks :
       {std::uint64_t{0}, std::uint64_t{200000}, std::uint64_t{320000}}) {
    SCOPED_TRACE("lead looks " + std::to_string(lead_looks));
    TKerfOptions kerf{1.5, 3, 1};
    kerf.LeadLooks = lead_looks;
    kerf.Threads = 1;
    TCutOrderReport one;
    const std::vector<TPath> on_one = OrderForCutting(drawn, {}, one, {}, kerf);
    const std::size_t crowded = one.Kerf.Crowded.size();
    if (crowded > 0 && crowded + 100 < drawn.size()) spent_partway = true;
    for (const unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      kerf.Threads = threads;
      TCutOrderReport many;
      const std::vector<TPath> on_many =
          OrderForCutting(drawn, {}, many, {}, kerf);
      EXPECT_TRUE(SamePaths(on_one, on_many));
      EXPECT_EQ(KerfSummary(one), KerfSummary(many));
      EXPECT_EQ(KerfJson(one), KerfJson(many));
      EXPECT_TRUE(SameSpots(one.Kerf.Crowded, many.Kerf.Crowded));
      EXPECT_TRUE(SameSpots(one.Kerf.NarrowSlots, many.Kerf.NarrowSlots));
      EXPECT_TRUE(SameSpots(one.Kerf.SmallHoles, many.Kerf.SmallHoles));
      EXPECT_TRUE(SameSpots(one.Kerf.CloseParts, many.Kerf.CloseParts));
    }
  }
  EXPECT_TRUE(spent_partway);
}

// The grid finds, for any point, every piece within reach, as looking at
// each piece would: long lines and arcs that are listed along their length
// among small pieces listed by their bounds.
TEST(KerfCrowd, GridFindsEveryPieceNearAPoint) {
  std::vector<TSpan> spans;
  const auto add = [&](const TPath& p) {
    for (const TSpan& s : SpansOf(p)) spans.push_back(s);
  };
  add(CirclePath({0, 0}, 500));
  add(ArcPath({300, 0}, {0, 300}, {0, 0}, false));
  add(ArcPath({-250, 0}, {0, -250}, {0, 0}, true));
  add(LinePath({-480, -470}, {470, 460}));
  add(LinePath({-400, 300}, {420, -310}));
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      add(SquarePath({-400 + 20.0 * i, -400 + 20.0 * j}, 3));
  const SpanGrid grid(spans, std::vector<std::uint32_t>(spans.size(), 0),
                      CellFor({-500, -500, 500, 500}, spans.size(), 1.5));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> where(-520, 520);
  std::vector<std::uint32_t> near;
  for (int k = 0; k < 4000; ++k) {
    // Points on and beside the long pieces, where a miss would show.
    double x = where(random), y = where(random);
    if (k % 2 == 0) {
      const TSpan& s = spans[static_cast<std::size_t>(k / 2) % 5];
      PointAlong(s, (k % 997) / 997.0, x, y);
      x += (k % 7 - 3) * 0.4;
      y += (k % 5 - 2) * 0.4;
    }
    const double reach = 1.5;
    grid.Near(x, y, reach, near);
    std::vector<bool> found(spans.size(), false);
    for (const std::uint32_t i : near) found[i] = true;
    for (std::uint32_t i = 0; i < spans.size(); ++i) {
      if (DistanceTo(spans[i], x, y) < reach) {
        ASSERT_TRUE(found[i]) << "piece " << i << " near " << x << ", " << y;
      }
    }
    std::uint32_t piece = SpanGrid::kNone;
    double best = reach;
    for (std::uint32_t i = 0; i < spans.size(); ++i)
      best = std::min(best, DistanceTo(spans[i], x, y));
    EXPECT_EQ(grid.Nearest(x, y, reach, piece), best);
  }
  // And for a piece: every piece that crosses it, long or short.
  std::vector<TSpan> probes(spans.begin(), spans.begin() + 5);
  for (int k = 0; k < 300; ++k) {
    probes.push_back(SpansOf(LinePath({where(random), where(random)},
                                      {where(random), where(random)}))[0]);
    const double r = 50 + k;
    probes.push_back(SpansOf(ArcPath({r, 0}, {0, -r}, {0, 0}, true))[0]);
  }
  std::vector<TCrossing> crossings;
  for (const TSpan& probe : probes) {
    grid.NearPiece(probe, 0, near);
    std::vector<bool> found(spans.size(), false);
    for (const std::uint32_t i : near) found[i] = true;
    for (std::uint32_t i = 0; i < spans.size(); ++i) {
      crossings.clear();
      CrossingsOf(probe, spans[i], crossings);
      if (!crossings.empty()) {
        ASSERT_TRUE(found[i]) << "piece " << i << " crosses a probe from "
                              << probe.X0 << ", " << probe.Y0;
      }
    }
  }
}

}  // namespace
}  // namespace kerflow
