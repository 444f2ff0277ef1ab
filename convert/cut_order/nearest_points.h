// The nearest of a changing set of points: a tree built once over every
// point that may ever be asked for, in which the points of an owner are
// switched on and off together. The points of an owner lie in runs of a
// few dozen, each run a leaf with its bounds; the tree is a k-d tree over
// the runs whose nodes know their runs' bounds and how many runs below
// them are switched on, so that a search skips what holds nothing nearer.
// A search costs about log n; switching an owner costs log n per run.
#pragma once

#include <cstdint>
#include <vector>

namespace kerflow {

struct TOwnedPoint {
  double X = 0;
  double Y = 0;
  std::uint32_t Owner = 0;   // the contour the point belongs to
  std::uint32_t Vertex = 0;  // which of the owner's points it is
};

// A point by its coordinates alone: its owner and vertex follow from its
// place.
struct TPlacedPoint {
  double X = 0;
  double Y = 0;
};

class NearestPoints {
 public:
  // The points of owner o are points[owner_first[o]] up to (not including)
  // points[owner_first[o + 1]], its vertex 0 first. Every point starts
  // switched off.
  NearestPoints(std::vector<TPlacedPoint> points,
                std::vector<std::uint32_t> owner_first);
  // The same from points listed by owner, owners in increasing order, the
  // vertices of each numbered from 0 as they come.
  explicit NearestPoints(const std::vector<TOwnedPoint>& points);

  // Switches all points of an owner on or off.
  void SetOwnerActive(std::uint32_t owner, bool active);

  // The switched-on point nearest to (x, y); of equally near points the one
  // of the lowest owner, then the lowest vertex. False when none is on.
  bool Nearest(double x, double y, TOwnedPoint& found) const;

 private:
  struct TBounds {
    double MinX, MinY, MaxX, MaxY;
  };
  struct TRun {
    TBounds Box;
    std::uint32_t First;  // in points_
    std::uint32_t Count;
    std::uint32_t Owner;
  };

  // Builds the subtree of runs [lo, hi), whose boxes' centres lie in
  // `room`, and returns the bounds of its runs.
  TBounds Build(std::size_t lo, std::size_t hi, TBounds room);
  void Search(std::size_t lo, std::size_t hi, double x, double y,
              double& best_d2, std::size_t& best) const;
  bool Better(std::size_t i, double d2, double best_d2, std::size_t best) const;

  // The owner of point i: of points of one owner, the lowest vertex.
  std::uint32_t OwnerOf(std::size_t i) const;

  std::vector<TPlacedPoint> points_;  // 16 bytes a point, by owner
  std::vector<std::uint32_t> owner_first_;
  std::vector<TRun> runs_;        // in tree order
  std::vector<TBounds> bounds_;   // of each node's runs, at its middle
  std::vector<bool> split_by_x_;  // of each node, at its middle
  std::vector<std::uint32_t> active_count_;  // of each node's runs
  std::vector<bool> active_;                 // of each run
  std::vector<std::uint32_t> owner_offsets_;
  std::vector<std::uint32_t> owner_runs_;  // positions in runs_
};

}  // namespace kerflow
