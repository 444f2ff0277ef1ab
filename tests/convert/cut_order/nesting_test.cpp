// Which closed contour surrounds which, and the indexes under that test:
// the grid of contours' bounds and the banded outline find what a plain
// search finds, and stay the size of the drawing on outlines that reach
// across it (concentric squares, a comb of many teeth).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "convert/cut_order/nesting.h"
#include "convert/cut_order/nesting_index.h"
#include "tests/convert/cut_order/path_builders.h"

namespace kerflow {
namespace {

using testing::SquarePath;
using testing::XY;

std::vector<TChain> ClosedChains(const std::vector<TPath>& paths) {
  std::vector<TChain> chains;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TChain chain;
    chain.Path = paths[i];
    chain.Closed = true;
    chain.FileOrder = i;
    chains.push_back(std::move(chain));
  }
  return chains;
}

// Squares around one centre, the smallest first, 0.5 apart.
std::vector<TPath> ConcentricSquares(int count) {
  std::vector<TPath> squares;
  for (int i = 1; i <= count; ++i)
    squares.push_back(SquarePath({-0.5 * i, -0.5 * i}, 1.0 * i));
  return squares;
}

// One closed outline: a strip 10 tall with `teeth` teeth 100 tall on it,
// each 1 wide and 1 apart.
TPath Comb(int teeth) {
  std::vector<XY> points = {{0, -10}, {2.0 * teeth, -10}};
  for (int i = teeth; i > 0; --i) {
    points.push_back({2.0 * i, 100});
    points.push_back({2.0 * i - 1, 100});
    points.push_back({2.0 * i - 1, 0});
    points.push_back({2.0 * i - 2, 0});
  }
  points.push_back({0, -10});
  return testing::Polyline(points);
}

TEST(Nesting, EachConcentricSquareLiesInTheNextOne) {
  const int count = 3000;
  std::vector<TPath> squares = ConcentricSquares(count);
  std::reverse(squares.begin(), squares.end());  // largest first in the file
  const std::vector<std::uint32_t> surrounding =
      SurroundingContours(ClosedChains(squares));
  EXPECT_EQ(surrounding[0], kNoSurrounding);
  for (std::uint32_t c = 1; c < count; ++c)
    ASSERT_EQ(surrounding[c], c - 1) << c;
}

TEST(Nesting, AHoleInTheStripOfACombLiesInTheComb) {
  const std::vector<std::uint32_t> surrounding = SurroundingContours(
      ClosedChains({Comb(3000), SquarePath({3000.25, -6}, 1),
                    SquarePath({3000.25, 50}, 0.5)}));  // between two teeth
  EXPECT_EQ(surrounding[0], kNoSurrounding);
  EXPECT_EQ(surrounding[1], 0u);
  EXPECT_EQ(surrounding[2], kNoSurrounding);
}

// The indexes of these outlines take a few entries per contour or piece,
// where entering each in every cell or band it reaches takes the square.
TEST(NestingIndex, StaysTheSizeOfTheDrawingOnOutlinesThatReachAcrossIt) {
  const int count = 4000;
  const std::vector<TPath> squares = ConcentricSquares(count);
  std::vector<std::uint32_t> contours;
  std::vector<TBox> boxes;
  for (std::uint32_t i = 0; i < count; ++i) {
    contours.push_back(i);
    const double half = 0.5 * (i + 1);
    boxes.push_back(TBox{-half, -half, half, half});
  }
  EXPECT_LE(nesting::ContourGrid(contours, boxes).Entries(), 16u * count);

  const TPath comb = Comb(count);
  EXPECT_LE(nesting::BandedOutline(comb).Entries(), 40 * comb.Pieces.size());
}

// Random bounds of all sizes: every contour whose grown bounds hold the
// point is visited, once, in the order given, from the place asked for.
TEST(NestingIndex, TheGridVisitsWhatAPlainSearchFinds) {
  std::mt19937 rnd(17);
  std::uniform_real_distribution<double> place(0, 1000);
  std::exponential_distribution<double> size(0.02);
  std::vector<TBox> boxes;
  for (int i = 0; i < 3000; ++i) {
    const double x = place(rnd);
    const double y = place(rnd);
    boxes.push_back(TBox{x, y, x + size(rnd), y + size(rnd) / 4});
  }
  std::vector<std::uint32_t> order(boxes.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rnd);
  const nesting::ContourGrid grid(order, boxes);
  for (int q = 0; q < 2000; ++q) {
    const double x = place(rnd);
    const double y = place(rnd);
    const std::size_t from = rnd() % order.size();
    std::vector<std::size_t> expected;
    for (std::size_t i = from; i < order.size(); ++i) {
      if (boxes[order[i]].Contains(TBox{x, y, x, y}, kJoinTolerance))
        expected.push_back(i);
    }
    std::vector<std::size_t> visited;
    std::size_t last = 0;
    bool increasing = true;
    grid.ForEachAt(x, y, from, [&](std::size_t i) {
      increasing = increasing && (visited.empty() || i > last);
      last = i;
      if (boxes[order[i]].Contains(TBox{x, y, x, y}, kJoinTolerance))
        visited.push_back(i);
      return false;
    });
    ASSERT_TRUE(increasing) << q;
    ASSERT_EQ(visited, expected) << q;
  }
}

}  // namespace
}  // namespace kerflow
