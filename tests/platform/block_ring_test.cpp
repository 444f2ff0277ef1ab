// The ring between a filling and a draining thread, with a drainer that
// keeps the last blocks it took, as the drawing's reader does.
#include "platform/block_ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace kerflow {
namespace {

TEST(BlockRing, BlocksTakenComeInOrderAndStayUntilGivenBack) {
  TBlockRing<int, 4> ring(1, 1);
  for (int value = 1; value <= 4; ++value) {
    int* block = ring.WaitEmpty();
    ASSERT_NE(block, nullptr);
    *block = value;
    ring.PublishFull();
  }
  int* first = ring.WaitFull();
  int* second = ring.WaitFull();
  ASSERT_NE(first, second);
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(*second, 2);

  ring.ReleaseEmpty();  // gives back the first, and only the first
  int* refill = ring.WaitEmpty();
  EXPECT_EQ(refill, first);
  *refill = 5;
  ring.PublishFull();
  EXPECT_EQ(*second, 2);

  for (int value = 3; value <= 5; ++value) {
    int* block = ring.WaitFull();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*block, value);
  }
  ring.Stop();
  EXPECT_EQ(ring.WaitFull(), nullptr);  // stopped, nothing left to take
}

TEST(BlockRing, AFillerRunningAheadNeverTouchesTheBlocksKept) {
  constexpr int kValues = 20000;
  constexpr std::size_t kKept = 2;
  TBlockRing<int, 4> ring(1, 1);
  std::thread filler([&ring] {
    for (int value = 1; value <= kValues; ++value) {
      int* block = ring.WaitEmpty();
      if (block == nullptr) return;
      *block = value;
      ring.PublishFull();
    }
  });
  std::deque<std::pair<const int*, int>> kept;
  int wrong = 0;
  for (int value = 1; value <= kValues; ++value) {
    if (kept.size() == kKept) {
      ring.ReleaseEmpty();
      kept.pop_front();
    }
    const int* block = ring.WaitFull();
    ASSERT_NE(block, nullptr);
    kept.emplace_back(block, value);
    for (const auto& [held, expected] : kept) wrong += *held != expected;
  }
  ring.Stop();
  filler.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kerflow
