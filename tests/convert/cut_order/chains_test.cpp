// Pieces joined into chains: reversed pieces, small gaps, duplicates,
// arcs run backwards, loops that touch.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "convert/cut_order/chains.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::ArcPath;
using testing::CirclePath;
using testing::FarthestMiss;
using testing::LinePath;
using testing::Polyline;
using testing::SquarePath;
using testing::TotalLength;
using testing::XY;

// Takes only the paths out of the chains, dropping their Closed flags, so the path helpers can
// measure what is cut.
std::vector<TPath> PathsOf(const std::vector<TChain>& chains) {
  std::vector<TPath> paths;
  for (const auto& c : chains) paths.push_back(c.Path);
  return paths;
}

// Each case gives drawn pieces in the drawn order and direction. It also gives the chain count,
// closed count and total length expected after joining.
struct ChainCase {
  const char* name;
  std::vector<TPath> drawn;
  std::size_t chains;  // expected number of chains
  std::size_t closed;  // of which closed
  double length;       // expected length cut, each piece once
};

class JoinCases : public ::testing::TestWithParam<ChainCase> {};

// Each case expects every drawn piece to be cut once: the total length must match within 0.05. The
// chains must also stay within 0.03 of the drawing by FarthestMiss, which leaves room for the
// corner misses of up to 0.015 used below.
TEST_P(JoinCases, ChainsCoverTheDrawingOnce) {
  const ChainCase& c = GetParam();
  const std::vector<TChain> chains = JoinIntoChains(c.drawn);
  ASSERT_EQ(chains.size(), c.chains);
  std::size_t closed = 0;
  for (const auto& chain : chains) {
    if (!chain.Closed) continue;
    ++closed;
    // A closed chain must end exactly on its start point, not within a gap of it, so the joint is
    // written once.
    const TPathPiece& last = chain.Path.Pieces.back();
    EXPECT_EQ(last.X, chain.Path.StartX);  // the joint is written once
    EXPECT_EQ(last.Y, chain.Path.StartY);
  }
  EXPECT_EQ(closed, c.closed);
  EXPECT_NEAR(TotalLength(PathsOf(chains)), c.length, 0.05);
  EXPECT_LT(FarthestMiss(c.drawn, PathsOf(chains)), 0.03);
}

// The corners of a 10 mm square, counter-clockwise from the origin.
const XY A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10};

// Several expected lengths are derived numbers. 62.832 is 2π·10: the two distinct half arcs make
// one circle and the duplicate upper half is dropped. 18.850 is 2π·3 for the circle kept once.
// 31.416 is π·10 plus an arc of radius √125 about (0, -5). 4 · 15.708 is four half circles of
// radius 5. 47.071 is the 40 mm square plus a √50 lead-in. 40.1 is the square plus 0.05 out and
// 0.05 back. Between them, the 0.015 and 0.025 gap cases pin down where joining stops.
INSTANTIATE_TEST_SUITE_P(
    Chains, JoinCases,
    ::testing::Values(
        ChainCase{
            "square of four reversed lines",
            {LinePath(B, A), LinePath(C, B), LinePath(D, C), LinePath(A, D)},
            1,
            1,
            40},
        ChainCase{
            "square of lines in mixed order and direction",
            {LinePath(C, D), LinePath(A, B), LinePath(C, B), LinePath(A, D)},
            1,
            1,
            40},
        ChainCase{"two lines with a 0.015 mm gap join",
                  {LinePath(A, B), LinePath({10.015, 0}, {20, 0})},
                  1,
                  0,
                  19.985},
        ChainCase{"two lines with a 0.025 mm gap stay apart",
                  {LinePath(A, B), LinePath({10.025, 0}, {20, 0})},
                  2,
                  0,
                  19.975},
        ChainCase{"square whose corners all miss by 0.015 mm is closed",
                  {LinePath(A, {10, 0.01}), LinePath({10.01, 0.005}, C),
                   LinePath({10, 10.015}, D), LinePath({0, 9.99}, {0, 0.01})},
                  1,
                  1,
                  40},
        ChainCase{"a line drawn twice, either way, is cut once",
                  {SquarePath(A, 10), LinePath(A, B), LinePath(B, A),
                   LinePath({10, 0.01}, {0.01, 0})},
                  1,
                  1,
                  40},
        ChainCase{"an arc drawn twice, once backwards, is cut once",
                  {ArcPath({10, 0}, {-10, 0}, {0, 0}, false),
                   ArcPath({-10, 0}, {10, 0}, {0, 0}, true),
                   ArcPath({-10, 0}, {10, 0}, {0, 0}, false)},
                  1,
                  1,
                  62.832},
        ChainCase{"the same circle twice is cut once",
                  {CirclePath({5, 5}, 3), CirclePath({5.01, 5}, 3)},
                  1,
                  1,
                  18.850},
        ChainCase{"arcs of the same ends about other centres both stay",
                  {ArcPath({10, 0}, {-10, 0}, {0, 0}, false),
                   ArcPath({10, 0}, {-10, 0}, {0, -5}, false)},
                  1,
                  1,
                  31.416 + std::sqrt(125.0) *
                               (std::atan2(5, -10) - std::atan2(5, 10))},
        ChainCase{
            "a line shorter than the tolerance at a corner is left out",
            {LinePath(A, B), LinePath({10, 0.005}, {10.01, 0}), LinePath(B, C)},
            1,
            0,
            20},
        ChainCase{"a circle whose start touches a line stays a circle",
                  {LinePath({20, 0}, B), CirclePath({5, 0}, 5),
                   LinePath(B, {10, -10})},
                  2,
                  1,
                  20 + 31.416},
        ChainCase{"two squares drawn in one run through a corner stay one",
                  {Polyline({A, B, C, {20, 10}, {20, 20}, {10, 20}, C, D, A})},
                  1,
                  1,
                  80},
        ChainCase{"two squares touching at a corner, drawn apart, are one run",
                  {SquarePath(A, 10), SquarePath(C, 10)},
                  1,
                  1,
                  80},
        ChainCase{"a chain of lenses touching end to end is one run",
                  {ArcPath(A, B, {5, 0}, false), ArcPath(B, A, {5, 0}, false),
                   ArcPath({20, 0}, B, {15, 0}, false),
                   ArcPath(B, {20, 0}, {15, 0}, false)},
                  1,
                  1,
                  4 * 15.708},
        ChainCase{"a lead-in drawn with its outline leaves the outline closed",
                  {Polyline({{-5, -5}, A, B, C, D, A})},
                  2,
                  1,
                  47.071},
        ChainCase{"a short arc whose ends meet is not made a circle",
                  {LinePath(A, B),
                   ArcPath({9.99, 0.01}, {10.01, -0.005}, {10, -3}, true)},
                  1,
                  0,
                  10},
        ChainCase{"a polyline drawn a hair past its start is cut out and back",
                  {Polyline({A, B, C, D, {0.015, 0}, {0.05, 0}})},
                  1,
                  1,
                  40.1},
        ChainCase{"a square with a tail keeps the square closed",
                  {LinePath({-5, -5}, A), SquarePath(A, 10)},
                  2,
                  1,
                  47.071}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and '_' in parameter names, so every other
      // character, such as a blank or '.', becomes '_'.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(Chains, AReversedArcRunsTheOtherWay) {
  // A line to (10, 0), then an arc drawn from (20, 0) back to (10, 0)
  // counter-clockwise over the top: cut from (10, 0) it turns clockwise.
  const std::vector<TPath> drawn = {LinePath(A, B),
                                    ArcPath({20, 0}, B, {15, 0}, false)};
  const std::vector<TChain> chains = JoinIntoChains(drawn);
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].Path.Pieces.size(), 2u);
  // The arc is the second piece because the chain starts with the line from A. The arc must end at
  // (20, 0), the far end of the drawn arc.
  const TPathPiece& arc = chains[0].Path.Pieces[1];
  EXPECT_TRUE(arc.Arc);
  EXPECT_TRUE(arc.Clockwise);
  EXPECT_EQ(arc.X, 20);
  EXPECT_EQ(arc.Y, 0);
  EXPECT_LT(FarthestMiss(drawn, PathsOf(chains)), 1e-9);
}

TEST(Chains, AFullCircleKeepsItsDirection) {
  TPath clockwise = CirclePath({0, 0}, 5);
  clockwise.Pieces[0].Clockwise = true;
  // The test uses the same circle twice, once counter-clockwise and once with its only piece
  // flipped to clockwise. Each must come back as one closed chain with the direction it was drawn
  // in.
  for (const TPath& circle : {CirclePath({0, 0}, 5), clockwise}) {
    const std::vector<TChain> chains = JoinIntoChains({circle});
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].Closed);
    EXPECT_EQ(chains[0].Path.Pieces[0].Clockwise, circle.Pieces[0].Clockwise);
    // The chain is expected to start at x = 5, one radius to the right of the centre.
    EXPECT_EQ(chains[0].Path.StartX, 5);
  }
}

// Every piece here runs clockwise. The chain is expected to start at A and reach D first,
// following the earliest drawn line rather than turning round.
TEST(Chains, ALoopKeepsTheDirectionOfItsEarliestPiece) {
  // The square drawn clockwise, its earliest line from A up to D.
  const std::vector<TPath> drawn = {LinePath(A, D), LinePath(B, A),
                                    LinePath(C, B), LinePath(D, C)};
  const std::vector<TChain> chains = JoinIntoChains(drawn);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].Path.StartX, 0);
  EXPECT_EQ(chains[0].Path.StartY, 0);
  EXPECT_EQ(chains[0].Path.Pieces[0].X, 0);
  EXPECT_EQ(chains[0].Path.Pieces[0].Y, 10);
}

TEST(Chains, AnOpenRunIsCutFromOneLooseEndToTheOther) {
  // Three lines drawn from the middle outwards.
  const std::vector<TPath> drawn = {LinePath({10, 0}, {20, 0}),
                                    LinePath({10, 0}, {0, 0}),
                                    LinePath({20, 0}, {30, 0})};
  const std::vector<TChain> chains = JoinIntoChains(drawn);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_FALSE(chains[0].Closed);
  ASSERT_EQ(chains[0].Path.Pieces.size(), 3u);
  const double first = chains[0].Path.StartX;
  const double last = chains[0].Path.Pieces.back().X;
  // Either loose end may be chosen as the start, so both orders pass. The middle piece's position
  // in the drawing plays no part.
  EXPECT_TRUE((first == 0 && last == 30) || (first == 30 && last == 0));
}

// The chain is expected to take the layer of its first drawn piece, "CUT", even though it also
// holds a piece from another layer.
TEST(Chains, TheLayerOfTheEarliestPieceNamesTheChain) {
  const std::vector<TChain> chains =
      JoinIntoChains({LinePath(A, B, "CUT"), LinePath(B, C, "OTHER")});
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].Path.Layer, "CUT");
}

}  // namespace
}  // namespace kerflow
