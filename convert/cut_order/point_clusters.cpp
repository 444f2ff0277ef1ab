#include "convert/cut_order/point_clusters.h"

#include <cmath>

namespace kerflow {
namespace {

// Cell numbers are kept within this bound, so that any finite coordinate
// has one; the few points beyond it share the outermost cells.
constexpr double kCellLimit = 1e15;

std::uint64_t Mix(std::int64_t cx, std::int64_t cy) {
  std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(cy) + 0x632BE59BD9B4E019ull + (h << 6) +
       (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

}  // namespace

PointClusters::PointClusters(double tolerance)
    : tolerance_(tolerance),
      slot_cx_(1024),
      slot_cy_(1024),
      slot_first_(1024, kNone) {}

std::int64_t PointClusters::CellOf(double v) const {
  double c = std::floor(v / tolerance_);
  if (!(c > -kCellLimit)) c = -kCellLimit;  // NaN included
  if (c > kCellLimit) c = kCellLimit;
  return static_cast<std::int64_t>(c);
}

std::size_t PointClusters::SlotOf(std::int64_t cx, std::int64_t cy) const {
  const std::size_t mask = slot_first_.size() - 1;
  std::size_t i = Mix(cx, cy) & mask;
  while (slot_first_[i] != kNone && (slot_cx_[i] != cx || slot_cy_[i] != cy)) {
    i = (i + 1) & mask;
  }
  return i;
}

void PointClusters::Grow() {
  std::vector<std::int64_t> old_cx;
  std::vector<std::int64_t> old_cy;
  std::vector<std::uint32_t> old_first;
  old_cx.swap(slot_cx_);
  old_cy.swap(slot_cy_);
  old_first.swap(slot_first_);
  slot_cx_.assign(old_first.size() * 2, 0);
  slot_cy_.assign(old_first.size() * 2, 0);
  slot_first_.assign(old_first.size() * 2, kNone);
  for (std::size_t i = 0; i < old_first.size(); ++i) {
    if (old_first[i] == kNone) continue;
    const std::size_t slot = SlotOf(old_cx[i], old_cy[i]);
    slot_cx_[slot] = old_cx[i];
    slot_cy_[slot] = old_cy[i];
    slot_first_[slot] = old_first[i];
  }
}

std::uint32_t PointClusters::Add(double x, double y) {
  const std::int64_t cx = CellOf(x);
  const std::int64_t cy = CellOf(y);
  std::uint32_t best = kNone;
  double best_d2 = tolerance_ * tolerance_;
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const std::size_t slot = SlotOf(cx + dx, cy + dy);
      for (std::uint32_t c = slot_first_[slot]; c != kNone;
           c = next_in_cell_[c]) {
        const double ex = xs_[c] - x;
        const double ey = ys_[c] - y;
        const double d2 = ex * ex + ey * ey;
        if (d2 <= best_d2 && (best == kNone || d2 < best_d2 || c < best)) {
          best = c;
          best_d2 = d2;
        }
      }
    }
  }
  if (best != kNone) return best;

  const auto cluster = static_cast<std::uint32_t>(xs_.size());
  xs_.push_back(x);
  ys_.push_back(y);
  if ((used_slots_ + 1) * 2 > slot_first_.size()) Grow();
  const std::size_t slot = SlotOf(cx, cy);
  if (slot_first_[slot] == kNone) {
    ++used_slots_;
    slot_cx_[slot] = cx;
    slot_cy_[slot] = cy;
    next_in_cell_.push_back(kNone);
  } else {
    next_in_cell_.push_back(slot_first_[slot]);
  }
  slot_first_[slot] = cluster;
  return cluster;
}

}  // namespace kerflow
