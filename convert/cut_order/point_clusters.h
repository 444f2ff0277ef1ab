// Points gathered into clusters: a point within the tolerance of a
// cluster's first point belongs to that cluster. A hash grid of cells as
// wide as the tolerance finds the candidates in the nine cells around a
// point.
#pragma once

#include <cstdint>
#include <vector>

namespace kerflow {

class PointClusters {
 public:
  explicit PointClusters(double tolerance);

  // The cluster of (x, y): the nearest cluster whose first point lies
  // within the tolerance, or a new one. Clusters are numbered from 0 in the
  // order they are made.
  std::uint32_t Add(double x, double y);

  std::size_t Count() const { return xs_.size(); }
  double X(std::uint32_t cluster) const { return xs_[cluster]; }
  double Y(std::uint32_t cluster) const { return ys_[cluster]; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::int64_t CellOf(double v) const;
  std::size_t SlotOf(std::int64_t cx, std::int64_t cy) const;
  void Grow();

  double tolerance_;
  std::vector<double> xs_;
  std::vector<double> ys_;
  std::vector<std::uint32_t> next_in_cell_;
  // Open addressing: the cell's key and its first cluster.
  std::vector<std::int64_t> slot_cx_;
  std::vector<std::int64_t> slot_cy_;
  std::vector<std::uint32_t> slot_first_;
  std::size_t used_slots_ = 0;
};

}  // namespace kerflow
