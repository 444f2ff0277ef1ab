/*
 * Answers nearest-point queries over points grouped by owner, where whole owners are switched on
 * and off together. The constructor groups each owner's consecutive points into runs of at most
 * kRunLength and arranges the runs in runs_ as an implicit k-d tree, each node sitting at the
 * middle of its range [lo, hi). It also records which tree positions hold each owner's runs.
 * SetOwnerActive walks from the root to those positions to keep active_count_ for every subtree.
 * Search uses those counts together with bounds_ to skip subtrees that hold nothing switched on or
 * nothing nearer.
 */
#include "convert/cut_order/nearest_points.h"

#include <algorithm>
#include <limits>

namespace kerflow {
namespace {

// Points of one owner per leaf: enough to keep the tree small, few enough
// that looking at all of them costs little.
constexpr std::uint32_t kRunLength = 32;

}  // namespace

namespace {

std::vector<TPlacedPoint> Placed(const std::vector<TOwnedPoint>& points) {
  std::vector<TPlacedPoint> placed;
  placed.reserve(points.size());
  for (const TOwnedPoint& p : points) placed.push_back(TPlacedPoint{p.X, p.Y});
  return placed;
}

// owner_first[o] becomes the index of the first point whose owner is at least o, with
// points.size() appended at the end, so an owner with no points gets an empty range. Example:
// owners 0, 0, 2 give {0, 2, 2, 3}, where owner 1 is [2, 2). The ranges hold only when the points
// come sorted by owner; empty input gives {0}, meaning no owners.
std::vector<std::uint32_t> OwnerFirst(const std::vector<TOwnedPoint>& points) {
  std::vector<std::uint32_t> first;
  for (std::uint32_t i = 0; i < points.size(); ++i) {
    while (first.size() <= points[i].Owner) first.push_back(i);
  }
  first.push_back(static_cast<std::uint32_t>(points.size()));
  return first;
}

}  // namespace

NearestPoints::NearestPoints(const std::vector<TOwnedPoint>& points)
    : NearestPoints(Placed(points), OwnerFirst(points)) {}

// upper_bound finds the first owner start above i, and the entry before it is the last owner
// starting at or before i, so empty owners sharing that start are passed over. Example with {0, 2,
// 2, 3}: i = 2 stops at place 3, giving owner 2.
std::uint32_t NearestPoints::OwnerOf(std::size_t i) const {
  return static_cast<std::uint32_t>(
      std::upper_bound(owner_first_.begin(), owner_first_.end(), i) -
      owner_first_.begin() - 1);
}

NearestPoints::NearestPoints(std::vector<TPlacedPoint> points,
                             std::vector<std::uint32_t> owner_first)
    : points_(std::move(points)), owner_first_(std::move(owner_first)) {
  // owner_first_ carries one entry past the last owner, so there are size - 1 owners.
  const auto owners = static_cast<std::uint32_t>(
      owner_first_.empty() ? 0 : owner_first_.size() - 1);
  for (std::uint32_t owner = 0; owner < owners; ++owner) {
    for (std::uint32_t i = owner_first_[owner]; i < owner_first_[owner + 1];
         ++i) {
      const TPlacedPoint& p = points_[i];
      if (runs_.empty() || runs_.back().Owner != owner ||
          runs_.back().Count == kRunLength) {
        // A new run starts at each change of owner or after kRunLength points, so a run never
        // mixes owners; its box starts as the single point and Count is raised just below.
        runs_.push_back(TRun{{p.X, p.Y, p.X, p.Y}, i, 0, owner});
      }
      TRun& run = runs_.back();
      ++run.Count;
      run.Box.MinX = std::min(run.Box.MinX, p.X);
      run.Box.MinY = std::min(run.Box.MinY, p.Y);
      run.Box.MaxX = std::max(run.Box.MaxX, p.X);
      run.Box.MaxY = std::max(run.Box.MaxY, p.Y);
    }
  }
  // These per-node arrays are indexed by tree position; every run starts switched off, with zero
  // counts.
  bounds_.resize(runs_.size());
  split_by_x_.assign(runs_.size(), false);
  active_count_.assign(runs_.size(), 0);
  active_.assign(runs_.size(), false);
  if (!runs_.empty()) {
    // The root's room is the union of all run boxes.
    TBounds all = runs_[0].Box;
    for (const TRun& r : runs_) {
      all.MinX = std::min(all.MinX, r.Box.MinX);
      all.MinY = std::min(all.MinY, r.Box.MinY);
      all.MaxX = std::max(all.MaxX, r.Box.MaxX);
      all.MaxY = std::max(all.MaxY, r.Box.MaxY);
    }
    Build(0, runs_.size(), all);
  }
  // owner_offsets_ and owner_runs_ form a per-owner list: runs are counted into slot owner + 1,
  // the counts are prefix-summed, and each run's position is then placed. This has to come after
  // Build, because Build reorders runs_ and the stored positions must be tree positions.
  owner_offsets_.assign(owners + 1, 0);
  for (const TRun& r : runs_) ++owner_offsets_[r.Owner + 1];
  for (std::uint32_t o = 0; o < owners; ++o)
    owner_offsets_[o + 1] += owner_offsets_[o];
  owner_runs_.resize(runs_.size());
  std::vector<std::uint32_t> fill(owner_offsets_.begin(),
                                  owner_offsets_.end() - 1);
  for (std::uint32_t i = 0; i < runs_.size(); ++i)
    owner_runs_[fill[runs_[i].Owner]++] = i;
}

NearestPoints::TBounds NearestPoints::Build(std::size_t lo, std::size_t hi,
                                            TBounds room) {
  // mid is this node's position; SetOwnerActive and Search recompute it with the same formula to
  // reach the same node.
  const std::size_t mid = lo + (hi - lo) / 2;
  // Split across the wider side of the room, by the runs' centres; ties
  // are ordered by the first point, so that the tree does not depend on
  // the library's sort.
  const bool by_x = room.MaxX - room.MinX >= room.MaxY - room.MinY;
  const auto centre = [by_x](const TRun& r) {
    // Halving each coordinate before adding keeps the sum within the range of double even for very
    // large coordinates.
    return by_x ? r.Box.MinX / 2 + r.Box.MaxX / 2
                : r.Box.MinY / 2 + r.Box.MaxY / 2;
  };
  std::nth_element(runs_.begin() + lo, runs_.begin() + mid, runs_.begin() + hi,
                   [&](const TRun& a, const TRun& b) {
                     const double ka = centre(a);
                     const double kb = centre(b);
                     return ka != kb ? ka < kb : a.First < b.First;
                   });
  split_by_x_[mid] = by_x;
  const double split = centre(runs_[mid]);
  TBounds b = runs_[mid].Box;
  const auto take = [&b](const TBounds& part) {
    b.MinX = std::min(b.MinX, part.MinX);
    b.MinY = std::min(b.MinY, part.MinY);
    b.MaxX = std::max(b.MaxX, part.MaxX);
    b.MaxY = std::max(b.MaxY, part.MaxY);
  };
  // Each child's room is the parent's room cut at the split value on the chosen axis; the returned
  // bounds are the union of this run's box and both children's bounds.
  if (lo < mid) {
    TBounds low = room;
    (by_x ? low.MaxX : low.MaxY) = split;
    take(Build(lo, mid, low));
  }
  if (mid + 1 < hi) {
    TBounds high = room;
    (by_x ? high.MinX : high.MinY) = split;
    take(Build(mid + 1, hi, high));
  }
  bounds_[mid] = b;
  return b;
}

void NearestPoints::SetOwnerActive(std::uint32_t owner, bool active) {
  // An owner beyond the last one is ignored.
  if (owner + 1 >= owner_offsets_.size()) return;
  for (std::uint32_t k = owner_offsets_[owner]; k < owner_offsets_[owner + 1];
       ++k) {
    const std::size_t pos = owner_runs_[k];
    // Skipping runs that are already in the wanted state keeps active_count_ exact when an owner
    // is switched on twice.
    if (active_[pos] == active) continue;
    active_[pos] = active;
    std::size_t lo = 0;
    std::size_t hi = runs_.size();
    // Descends from the root the way Build split the range, adjusting every node whose subtree
    // holds pos, pos included. Example with 5 runs and pos 4: mid is 2, then the range [3, 5)
    // gives mid 4, so nodes 2 and 4 change.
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
  // points_.size() marks that nothing has been found yet, so the first candidate always wins.
  if (best == points_.size()) return true;
  if (d2 != best_d2) return d2 < best_d2;
  return i < best;  // the points lie by owner, then vertex
}

namespace {

// Squared distance from (x, y) to the box; zero when the point lies inside it.
double BoxDistance2(double x, double y, double min_x, double min_y,
                    double max_x, double max_y) {
  const double dx = x < min_x ? min_x - x : (x > max_x ? x - max_x : 0);
  const double dy = y < min_y ? min_y - y : (y > max_y ? y - max_y : 0);
  return dx * dx + dy * dy;
}

}  // namespace

void NearestPoints::Search(std::size_t lo, std::size_t hi, double x, double y,
                           double& best_d2, std::size_t& best) const {
  if (lo >= hi) return;
  const std::size_t mid = lo + (hi - lo) / 2;
  // No switched-on run below this node, so there is nothing to find.
  if (active_count_[mid] == 0) return;
  const TBounds& b = bounds_[mid];
  // The strict comparison keeps subtrees at exactly the best distance, so a lower index there can
  // still win the tie.
  if (best != points_.size() &&
      BoxDistance2(x, y, b.MinX, b.MinY, b.MaxX, b.MaxY) > best_d2) {
    return;
  }
  const TRun& run = runs_[mid];
  if (active_[mid] && (best == points_.size() ||
                       BoxDistance2(x, y, run.Box.MinX, run.Box.MinY,
                                    run.Box.MaxX, run.Box.MaxY) <= best_d2)) {
    for (std::size_t i = run.First; i < run.First + run.Count; ++i) {
      const double ex = points_[i].X - x;
      const double ey = points_[i].Y - y;
      const double d2 = ex * ex + ey * ey;
      if (Better(i, d2, best_d2, best)) {
        best_d2 = d2;
        best = i;
      }
    }
  }
  // The half that holds the query point first.
  const bool by_x = split_by_x_[mid];
  // The same centre Build split this node's range on.
  const double split = by_x ? run.Box.MinX / 2 + run.Box.MaxX / 2
                            : run.Box.MinY / 2 + run.Box.MaxY / 2;
  if ((by_x ? x : y) < split) {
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
  Search(0, runs_.size(), x, y, best_d2, best);
  // False when no run is switched on, including when there are no points.
  if (best == points_.size()) return false;
  found.X = points_[best].X;
  found.Y = points_[best].Y;
  found.Owner = OwnerOf(best);
  // The vertex is the point's offset within its owner's range.
  found.Vertex = static_cast<std::uint32_t>(best - owner_first_[found.Owner]);
  return true;
}

}  // namespace kerflow
