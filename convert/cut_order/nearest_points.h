// The nearest of a changing set of points: a k-d tree built once over every
// point that may ever be asked for, in which points are switched on and off.
// Each node counts its switched-on points, so that a search skips the parts
// of the tree that hold none; a search costs about log n.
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

class NearestPoints {
 public:
  // Every point starts switched off.
  explicit NearestPoints(std::vector<TOwnedPoint> points);

  // Switches all points of an owner on or off.
  void SetOwnerActive(std::uint32_t owner, bool active);

  // The switched-on point nearest to (x, y); of equally near points the one
  // of the lowest owner, then the lowest vertex. False when none is on.
  bool Nearest(double x, double y, TOwnedPoint& found) const;

 private:
  struct TBounds {
    double MinX, MinY, MaxX, MaxY;
  };

  void Build(std::size_t lo, std::size_t hi);
  void Search(std::size_t lo, std::size_t hi, double x, double y,
              double& best_d2, std::size_t& best) const;
  bool Better(std::size_t i, double d2, double best_d2, std::size_t best) const;

  std::vector<TOwnedPoint> points_;  // in tree order
  std::vector<TBounds> bounds_;      // of each node's range, at its middle
  std::vector<std::uint32_t> active_count_;  // of each node's range
  std::vector<bool> active_;
  std::vector<std::uint32_t> owner_offsets_;
  std::vector<std::uint32_t> owner_positions_;
};

}  // namespace kerflow
