/*
 * Clusters points by tolerance on a grid of square blocks 32 tolerances wide. Announce marks, in
 * two bit sets indexed by a hash of each block, the blocks that each point's tolerance square
 * reaches, and which of them are reached twice. Add then gives a point whose blocks are all
 * reached once a fresh number without storing it. Any other point searches the one to four blocks
 * near it through an open-addressing table, whose slots head lists threaded through points_, and
 * becomes a new listed cluster when nothing lies within the tolerance.
 */
#include "convert/cut_order/point_clusters.h"

#include <cmath>

namespace kerflow {
namespace {

// Block numbers are kept within 32 bits; points farther out share the
// outermost blocks, which only makes them slower to find.
constexpr double kBlockLimit = 2147483647.0;

// Clamping to plus or minus (2^31 - 1) keeps the int32 cast in range; a negative number then wraps
// to its two's-complement uint32, so the packed key stays distinct for every clamped number.
std::uint32_t BlockNumber(double v, double block) {
  double b = std::floor(v / block);
  if (!(b > -kBlockLimit)) b = -kBlockLimit;  // NaN included
  if (b > kBlockLimit) b = kBlockLimit;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(b));
}

// Both the bit sets and the slot table index by this value: BitOf takes its top bits, SlotOf its
// low bits.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// The slot count starts at a power of two, as the mask in SlotOf needs; with blocks 32 tolerances
// wide, the square two tolerances across reaches at most two blocks in each direction.
PointClusters::PointClusters(double tolerance)
    : tolerance_(tolerance), block_(32 * tolerance), slots_(1024) {}

void PointClusters::Reserve(std::size_t points) {
  // Only the points that come near others go into the table, seldom all:
  // the table grows as they come.
  points_.reserve(points);
}

// Bits of the block sets: 2^22, half a megabyte each, small enough to stay
// in the cache.
constexpr int kBitSetBits = 22;

// low and high are the blocks of the square's corners, with the x number in the upper 32 bits and
// y in the lower; mixing their halves gives the other corners, only where they differ: a square
// inside one block gives 1, one crossing only an x border gives 2.
int PointClusters::BlocksNear(double x, double y,
                              std::uint64_t blocks[4]) const {
  const std::uint64_t low = BlockOf(x - tolerance_, y - tolerance_);
  const std::uint64_t high = BlockOf(x + tolerance_, y + tolerance_);
  const std::uint64_t low_x = low & 0xFFFFFFFF00000000ull;
  const std::uint64_t high_x = high & 0xFFFFFFFF00000000ull;
  const std::uint64_t low_y = low & 0xFFFFFFFFull;
  const std::uint64_t high_y = high & 0xFFFFFFFFull;
  int n = 0;
  blocks[n++] = low;
  if (high_y != low_y) blocks[n++] = low_x | high_y;
  if (high_x != low_x) {
    blocks[n++] = high_x | low_y;
    if (high_y != low_y) blocks[n++] = high;
  }
  return n;
}

std::size_t PointClusters::BitOf(std::uint64_t block) const {
  return static_cast<std::size_t>(Mix(block) >> (64 - kBitSetBits));
}

// The bit sets are made at the first announcement, 2^16 words each. A bit already set marks the
// block crowded; two blocks hashing to one bit also mark it, which only sends their points through
// the table.
void PointClusters::Announce(double x, double y) {
  if (reached_.empty()) {
    reached_.assign(std::size_t{1} << (kBitSetBits - 6), 0);
    crowded_.assign(std::size_t{1} << (kBitSetBits - 6), 0);
  }
  std::uint64_t blocks[4];
  const int n = BlocksNear(x, y, blocks);
  for (int i = 0; i < n; ++i) {
    const std::size_t bit = BitOf(blocks[i]);
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    if (reached_[bit >> 6] & mask) crowded_[bit >> 6] |= mask;
    reached_[bit >> 6] |= mask;
  }
}

std::uint64_t PointClusters::BlockOf(double x, double y) const {
  return static_cast<std::uint64_t>(BlockNumber(x, block_)) << 32 |
         BlockNumber(y, block_);
}

// Linear probing from the hashed position to the block's slot or the first free one; it ends
// because Add keeps the table at most half full.
std::size_t PointClusters::SlotOf(std::uint64_t block) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Mix(block) & mask;
  while (slots_[i].First != kNone && slots_[i].Block != block)
    i = (i + 1) & mask;
  return i;
}

// The new empty table replaces slots_ before the old slots are put back, so SlotOf probes the new
// size and each old block lands in a free slot.
void PointClusters::Rehash(std::size_t size) {
  std::vector<TSlot> old(size);
  old.swap(slots_);
  for (const TSlot& s : old) {
    if (s.First != kNone) slots_[SlotOf(s.Block)] = s;
  }
}

// With nothing announced the sets are empty and every point goes through the table.
bool PointClusters::Alone(double x, double y) const {
  if (crowded_.empty()) return false;
  std::uint64_t blocks[4];
  const int n = BlocksNear(x, y, blocks);
  for (int i = 0; i < n; ++i) {
    const std::size_t bit = BitOf(blocks[i]);
    if (crowded_[bit >> 6] & (std::uint64_t{1} << (bit & 63))) return false;
  }
  return true;
}

std::uint32_t PointClusters::Add(double x, double y) {
  // An alone point only takes a number; it is not listed, so no later Add finds it.
  if (Alone(x, y)) return static_cast<std::uint32_t>(count_++);
  std::uint64_t blocks[4];
  const int n = BlocksNear(x, y, blocks);
  std::uint32_t best = kNone;
  double best_d2 = tolerance_ * tolerance_;
  for (int i = 0; i < n; ++i) {
    for (std::uint32_t c = slots_[SlotOf(blocks[i])].First; c != kNone;
         c = points_[c].NextInBlock) {
      const double ex = points_[c].X - x;
      const double ey = points_[c].Y - y;
      const double d2 = ex * ex + ey * ey;
      // Among points within the tolerance the nearest wins; at equal distance the lower index, the
      // earlier made cluster, so the result does not hang on block or list order.
      if (d2 <= best_d2 && (best == kNone || d2 < best_d2 || c < best)) {
        best = c;
        best_d2 = d2;
      }
    }
  }
  if (best != kNone) return points_[best].Cluster;

  const auto cluster = static_cast<std::uint32_t>(count_++);
  const auto listed = static_cast<std::uint32_t>(points_.size());
  const std::uint64_t block = BlockOf(x, y);
  std::size_t slot = SlotOf(block);
  // A block takes a slot only with its first listed point. Growing first keeps the load at most
  // half: with 1024 slots the 513th block doubles the table, and the slot found before is then
  // stale.
  if (slots_[slot].First == kNone) {
    if ((used_slots_ + 1) * 2 > slots_.size()) {
      Rehash(slots_.size() * 2);
      slot = SlotOf(block);
    }
    ++used_slots_;
    slots_[slot].Block = block;
  }
  // The new point heads its block's list, linked to the former head.
  points_.push_back(TClusterPoint{x, y, cluster, slots_[slot].First});
  slots_[slot].First = listed;
  return cluster;
}

}  // namespace kerflow
