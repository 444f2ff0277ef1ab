// The look-ups under the nesting test: which side of an outline a point
// lies on, an outline of many pieces sorted into horizontal bands, and a
// grid of the closed contours' bounds. Both indexes grow with the drawing,
// not with its square: an outline's tall pieces and a contour's wide bounds
// are kept apart rather than entered in every band or cell they reach.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/piece_geometry.h"

namespace kerflow::nesting {

// A test point this close to the other outline says nothing: the two
// outlines touch there.
constexpr double kClearance = 2.5 * kJoinTolerance;

enum class TSide { kInside, kOutside, kOnOutline };

// The bounds of a path, arcs taken exactly.
TBox BoxOf(const TPath& path);

// Where (px, y) lies against the closed outline, looking at every piece.
TSide SideOf(const TPath& outline, double px, double py);

// An outline of many pieces with its spans sorted into horizontal bands:
// only the spans of the band at a point's height can cross the ray from it
// or pass within the clearance of it. A span that reaches more than a few
// dozen bands is not entered in each of them but kept in a list of tall
// spans that every look-up goes through.
class BandedOutline {
 public:
  explicit BandedOutline(const TPath& outline);
  TSide SideOf(double px, double py) const;
  // How many band entries and tall spans the index holds.
  std::size_t Entries() const;

 private:
  std::size_t Band(double y) const;

  std::vector<TSpan> spans_;
  double min_y_ = 0;
  double band_height_ = 0;
  std::size_t bands_ = 1;
  std::vector<std::size_t> offsets_;
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> tall_;
};

// The bounds of closed contours, each grown by the joining tolerance, in
// grids of square cells, each grid's cells twice as wide as the one below:
// a contour is entered in the finest grid where its bounds reach at most
// two cells each way. So every contour takes at most four entries, and a
// look-up goes through one cell of each grid.
class ContourGrid {
 public:
  // `contours` in the order look-ups visit them; `boxes` by contour.
  ContourGrid(const std::vector<std::uint32_t>& contours,
              const std::vector<TBox>& boxes);

  // Calls visit(i) for every place i, from `from` on, in the order given
  // to the constructor, whose contour's grown bounds may hold (x, y), in
  // increasing order, until visit returns true. Places whose bounds do not
  // hold the point may be visited too.
  template <typename Visit>
  void ForEachAt(double x, double y, std::size_t from, Visit visit) const;

  // Calls visit(i) for every place i whose contour's grown bounds may reach
  // into the box, some more than once, in no particular order. False, with
  // nothing visited, when the box reaches more than `max_cells` cells that
  // hold contours.
  template <typename Visit>
  bool ForEachNear(const TBox& box, std::size_t max_cells, Visit visit) const;

  // How many cells and cell entries the grids hold.
  std::size_t Entries() const;

 private:
  struct TLevel {
    double Cell = 0;
    std::int64_t Columns = 1;
    std::int64_t Rows = 1;
    std::vector<std::size_t> Offsets;    // by cell, then one past the last
    std::vector<std::uint32_t> Members;  // places, increasing in each cell
  };
  std::int64_t Index(double v, double from, const TLevel& level,
                     std::int64_t count) const;
  std::size_t CellOf(const TLevel& level, double x, double y) const;

  // Cells double in width from a finest width no less than a contour-count-th
  // of the drawing's, until at most two cells span it: fewer than 64 grids.
  static constexpr std::size_t kMaxLevels = 64;

  TBox all_;
  std::vector<TLevel> levels_;
};

template <typename Visit>
void ContourGrid::ForEachAt(double x, double y, std::size_t from,
                            Visit visit) const {
  // The cells of (x, y), one in each grid, merged by place.
  struct TCursor {
    const std::uint32_t* At;
    const std::uint32_t* End;
  };
  std::array<TCursor, kMaxLevels> cursors;
  std::size_t count = 0;
  for (const TLevel& level : levels_) {
    const std::size_t cell = CellOf(level, x, y);
    const std::uint32_t* begin = level.Members.data() + level.Offsets[cell];
    const std::uint32_t* end = level.Members.data() + level.Offsets[cell + 1];
    begin = std::lower_bound(begin, end, from);
    if (begin != end) cursors[count++] = TCursor{begin, end};
  }
  while (count > 0) {
    std::size_t next = 0;
    for (std::size_t k = 1; k < count; ++k) {
      if (*cursors[k].At < *cursors[next].At) next = k;
    }
    if (visit(static_cast<std::size_t>(*cursors[next].At))) return;
    if (++cursors[next].At == cursors[next].End)
      cursors[next] = cursors[--count];
  }
}

template <typename Visit>
bool ContourGrid::ForEachNear(const TBox& box, std::size_t max_cells,
                              Visit visit) const {
  std::size_t cells = 0;
  for (const TLevel& l : levels_) {
    const std::int64_t x0 = Index(box.MinX, all_.MinX, l, l.Columns);
    const std::int64_t x1 = Index(box.MaxX, all_.MinX, l, l.Columns);
    const std::int64_t y0 = Index(box.MinY, all_.MinY, l, l.Rows);
    const std::int64_t y1 = Index(box.MaxY, all_.MinY, l, l.Rows);
    cells += static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1));
    if (cells > max_cells) return false;
  }
  for (const TLevel& l : levels_) {
    const std::int64_t x0 = Index(box.MinX, all_.MinX, l, l.Columns);
    const std::int64_t x1 = Index(box.MaxX, all_.MinX, l, l.Columns);
    const std::int64_t y0 = Index(box.MinY, all_.MinY, l, l.Rows);
    const std::int64_t y1 = Index(box.MaxY, all_.MinY, l, l.Rows);
    for (std::int64_t y = y0; y <= y1; ++y) {
      for (std::int64_t x = x0; x <= x1; ++x) {
        const auto cell = static_cast<std::size_t>(y * l.Columns + x);
        for (std::size_t k = l.Offsets[cell]; k < l.Offsets[cell + 1]; ++k)
          visit(static_cast<std::size_t>(l.Members[k]));
      }
    }
  }
  return true;
}

}  // namespace kerflow::nesting
