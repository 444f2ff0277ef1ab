#include "convert/cut_order/nearest_points.h"

#include <algorithm>
#include <limits>

namespace kerflow {

NearestPoints::NearestPoints(std::vector<TOwnedPoint> points)
    : points_(std::move(points)),
      bounds_(points_.size()),
      active_count_(points_.size(), 0),
      active_(points_.size(), false) {
  Build(0, points_.size());
  std::uint32_t owners = 0;
  for (const auto& p : points_) owners = std::max(owners, p.Owner + 1);
  owner_offsets_.assign(owners + 1, 0);
  for (const auto& p : points_) ++owner_offsets_[p.Owner + 1];
  for (std::uint32_t o = 0; o < owners; ++o)
    owner_offsets_[o + 1] += owner_offsets_[o];
  owner_positions_.resize(points_.size());
  std::vector<std::uint32_t> fill(owner_offsets_.begin(),
                                  owner_offsets_.end() - 1);
  for (std::uint32_t i = 0; i < points_.size(); ++i)
    owner_positions_[fill[points_[i].Owner]++] = i;
}

void NearestPoints::Build(std::size_t lo, std::size_t hi) {
  while (lo < hi) {
    TBounds b{points_[lo].X, points_[lo].Y, points_[lo].X, points_[lo].Y};
    for (std::size_t i = lo + 1; i < hi; ++i) {
      b.MinX = std::min(b.MinX, points_[i].X);
      b.MaxX = std::max(b.MaxX, points_[i].X);
      b.MinY = std::min(b.MinY, points_[i].Y);
      b.MaxY = std::max(b.MaxY, points_[i].Y);
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    bounds_[mid] = b;
    // Split across the wider side; the ends of a comparison are ordered
    // fully so that the tree does not depend on the library's sort.
    const bool by_x = b.MaxX - b.MinX >= b.MaxY - b.MinY;
    const auto less = [by_x](const TOwnedPoint& a, const TOwnedPoint& c) {
      const double ka = by_x ? a.X : a.Y;
      const double kc = by_x ? c.X : c.Y;
      if (ka != kc) return ka < kc;
      return a.Owner != c.Owner ? a.Owner < c.Owner : a.Vertex < c.Vertex;
    };
    std::nth_element(points_.begin() + lo, points_.begin() + mid,
                     points_.begin() + hi, less);
    Build(lo, mid);
    lo = mid + 1;
  }
}

void NearestPoints::SetOwnerActive(std::uint32_t owner, bool active) {
  if (owner + 1 >= owner_offsets_.size()) return;
  for (std::uint32_t k = owner_offsets_[owner]; k < owner_offsets_[owner + 1];
       ++k) {
    const std::size_t pos = owner_positions_[k];
    if (active_[pos] == active) continue;
    active_[pos] = active;
    std::size_t lo = 0;
    std::size_t hi = points_.size();
    for (;;) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (active) {
        ++active_count_[mid];
      } else {
        --active_count_[mid];
      }
      if (pos == mid) break;
      if (pos < mid) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
  }
}

bool NearestPoints::Better(std::size_t i, double d2, double best_d2,
                           std::size_t best) const {
  if (best == points_.size()) return true;
  if (d2 != best_d2) return d2 < best_d2;
  const TOwnedPoint& a = points_[i];
  const TOwnedPoint& b = points_[best];
  return a.Owner != b.Owner ? a.Owner < b.Owner : a.Vertex < b.Vertex;
}

void NearestPoints::Search(std::size_t lo, std::size_t hi, double x, double y,
                           double& best_d2, std::size_t& best) const {
  if (lo >= hi) return;
  const std::size_t mid = lo + (hi - lo) / 2;
  if (active_count_[mid] == 0) return;
  const TBounds& b = bounds_[mid];
  const double dx = x < b.MinX ? b.MinX - x : (x > b.MaxX ? x - b.MaxX : 0);
  const double dy = y < b.MinY ? b.MinY - y : (y > b.MaxY ? y - b.MaxY : 0);
  if (best != points_.size() && dx * dx + dy * dy > best_d2) return;
  if (active_[mid]) {
    const double ex = points_[mid].X - x;
    const double ey = points_[mid].Y - y;
    const double d2 = ex * ex + ey * ey;
    if (Better(mid, d2, best_d2, best)) {
      best_d2 = d2;
      best = mid;
    }
  }
  // The half that holds the query point first.
  const bool by_x = b.MaxX - b.MinX >= b.MaxY - b.MinY;
  const bool low_first = by_x ? x < points_[mid].X : y < points_[mid].Y;
  if (low_first) {
    Search(lo, mid, x, y, best_d2, best);
    Search(mid + 1, hi, x, y, best_d2, best);
  } else {
    Search(mid + 1, hi, x, y, best_d2, best);
    Search(lo, mid, x, y, best_d2, best);
  }
}

bool NearestPoints::Nearest(double x, double y, TOwnedPoint& found) const {
  double best_d2 = std::numeric_limits<double>::infinity();
  std::size_t best = points_.size();
  Search(0, points_.size(), x, y, best_d2, best);
  if (best == points_.size()) return false;
  found = points_[best];
  return true;
}

}  // namespace kerflow
