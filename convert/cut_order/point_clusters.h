// Points gathered into clusters: a point within the tolerance of a
// cluster's first point belongs to that cluster. The clusters are listed
// by blocks 32 tolerances wide, found through a hash table of the blocks:
// most points need one look into the table, and the points of one part of
// a drawing, which come one after another, share blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace kerflow {

class PointClusters {
 public:
  explicit PointClusters(double tolerance);

  // Makes room for this many points that are not Alone, so that their
  // list is not moved while they are added.
  void Reserve(std::size_t points);

  // Announces a point that will be added. When points are announced, every
  // point added must have been announced first: a point that nothing else
  // comes near then becomes a cluster of its own without a look into the
  // table. Two small bit sets of the blocks (hashed) tell which blocks more
  // than one point reaches.
  void Announce(double x, double y);

  // True for an announced point that nothing else comes near: it becomes a
  // cluster of its own, which is only counted, never stored.
  bool Alone(double x, double y) const;

  // The cluster of (x, y): the nearest cluster whose first point lies
  // within the tolerance, or a new one. Clusters are numbered from 0 in the
  // order they are made.
  std::uint32_t Add(double x, double y);

  std::size_t Count() const { return count_; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // A cluster that other points may join, listed in its block.
  struct TClusterPoint {
    double X;
    double Y;
    std::uint32_t Cluster;      // its number
    std::uint32_t NextInBlock;  // in points_
  };
  struct TSlot {
    std::uint64_t Block = 0;      // the block's two numbers, packed
    std::uint32_t First = kNone;  // kNone: the slot is free
  };

  std::uint64_t BlockOf(double x, double y) const;
  // The blocks that the square of the tolerance around (x, y) reaches: one,
  // two or four.
  int BlocksNear(double x, double y, std::uint64_t blocks[4]) const;
  std::size_t BitOf(std::uint64_t block) const;
  std::size_t SlotOf(std::uint64_t block) const;
  void Rehash(std::size_t size);

  double tolerance_;
  double block_;
  std::vector<TClusterPoint> points_;  // in the order they are made
  std::size_t count_ = 0;              // the clusters, alone ones too
  std::vector<TSlot> slots_;           // open addressing, a power of two
  std::size_t used_slots_ = 0;
  std::vector<std::uint64_t> reached_;  // blocks some announced point reaches
  std::vector<std::uint64_t> crowded_;  // blocks more than one reaches
};

}  // namespace kerflow
