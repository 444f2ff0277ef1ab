// What offsetting needs of a piece beyond its measures: a point and the
// direction of travel partway along it, a part of it, where two pieces
// cross, and a grid that finds the pieces near a point quickly.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/cut_order/piece_geometry.h"

namespace kerflow {

// A length as every length of the program is taken: sqrt(dx * dx + dy * dy).
inline double Norm(double dx, double dy) {
  return std::sqrt(dx * dx + dy * dy);
}

// For an arc, a distance from (x, y) that DistanceTo never comes below
// (its distance from the circle, less how far the arc's start lies off
// the circle its end gives), found without angles; 0 for a line.
double ArcDistanceAtLeast(const TSpan& s, double x, double y);

// A straight piece from (x0, y0) to (x1, y1).
TSpan StraightSpan(double x0, double y0, double x1, double y1);
// The point at fraction t (0 at the start, 1 at the end) of the piece.
void PointAlong(const TSpan& s, double t, double& x, double& y);
// The points along one piece, its arc's angles worked out once: each the
// PointAlong of the same fraction, to the last bit.
class PointsAlong {
 public:
  explicit PointsAlong(const TSpan& s);
  void At(double t, double& x, double& y) const;
  // LengthOf the piece.
  double Length() const { return length_; }
  // Arcs only: SweepOf the piece.
  double Sweep() const { return sweep_; }

 private:
  TSpan s_;
  double from_ = 0, sweep_ = 0, r_ = 0, length_ = 0;
};
// The unit direction of travel at fraction t.
void DirectionAlong(const TSpan& s, double t, double& dx, double& dy);
// PointAlong and DirectionAlong at once, the point worked out once.
void PointAndDirectionAlong(const TSpan& s, double t, double& x, double& y,
                            double& dx, double& dy);
// The fraction along the piece of its point nearest (x, y).
double NearestFraction(const TSpan& s, double x, double y);
// The piece from fraction t0 to fraction t1 (t0 < t1).
TSpan PartOf(const TSpan& s, double t0, double t1);

// A grid cell for `count` pieces spread over `box`: about one piece a
// cell, however long and narrow the box, and no smaller than `least`.
double CellFor(const TBox& box, std::size_t count, double least);

// Where two pieces (no full circles) cross or touch: the fractions along
// each.
struct TCrossing {
  double A = 0;
  double B = 0;
};
void CrossingsOf(const TSpan& a, const TSpan& b, std::vector<TCrossing>& out);
// A piece with its arc's StartAngle and SweepOf worked out once, for a
// piece crossed with many others; the piece must outlive it.
struct TTurnedSpan {
  const TSpan* S = nullptr;
  double From = 0;
  double Sweep = 0;
};
TTurnedSpan Turned(const TSpan& s);
// CrossingsOf, to the last bit.
void CrossingsOf(const TTurnedSpan& a, const TTurnedSpan& b,
                 std::vector<TCrossing>& out);

// The pieces of a drawing by cells of a square grid, each with the number
// of its owner, to find those near a point.
class SpanGrid {
 public:
  SpanGrid(std::vector<TSpan> spans, std::vector<std::uint32_t> owners,
           double cell);
  // The same, given each piece's bounds as ExtendBox has them, and, should
  // its queries be many beside its pieces, each arc's StartAngle and
  // SweepOf (From and Sweep of `turns`, by piece; none: measured each time).
  SpanGrid(std::vector<TSpan> spans, std::vector<std::uint32_t> owners,
           std::vector<TBox> boxes, double cell,
           std::vector<TTurnedSpan> turns = {});
  // The pieces whose bounds come within `reach` of (x, y): their numbers,
  // each once, in `out` (emptied first).
  void Near(double x, double y, double reach,
            std::vector<std::uint32_t>& out) const;
  // The pieces that may come within `reach` of the piece `s`: each once,
  // in `out` (emptied first), among them every piece that crosses it.
  void NearPiece(const TSpan& s, double reach,
                 std::vector<std::uint32_t>& out) const;
  // NearPiece of the grid's own piece i, its bounds already known.
  void NearMember(std::uint32_t i, double reach,
                  std::vector<std::uint32_t>& out) const;
  // The distance from (x, y) to the nearest piece within `reach`, and its
  // number; `reach` and kNone when none is that near. A piece whose owner is
  // `skip_owner` is not counted.
  double Nearest(double x, double y, double reach, std::uint32_t& piece,
                 std::uint32_t skip_owner = kNone) const;
  // Another grid on the same pieces, with marks and looks of its own: the
  // queries of each thread go to a grid of their own.
  SpanGrid Sharing() const;
  const TSpan& Span(std::uint32_t i) const { return cells_->Spans[i]; }
  std::uint32_t Owner(std::uint32_t i) const { return cells_->Owners[i]; }
  // The bounds of piece i.
  const TBox& Box(std::uint32_t i) const { return cells_->Boxes[i]; }
  // The distance from (x, y) to piece i, as DistanceTo gives it.
  double DistanceToPiece(std::uint32_t i, double x, double y) const;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // The pieces looked at by all queries so far: where very many pieces
  // crowd one place, each query meets them all.
  std::uint64_t Looks() const { return looks_; }
  // Work done beside the grid's own queries, counted with them.
  void AddLooks(std::uint64_t looks) const { looks_ += looks; }

 private:
  // What the grids sharing the pieces share: nothing in it changes once
  // built.
  struct TCells {
    std::vector<TSpan> Spans;
    std::vector<std::uint32_t> Owners;
    std::vector<TBox> Boxes;         // by span
    std::vector<TTurnedSpan> Turns;  // by span, or none
    double Cell = 0;
    double X0 = 0, Y0 = 0;
    std::vector<std::int64_t> Keys;         // sorted cell keys
    std::vector<std::uint32_t> KeyOffsets;  // into Members, one past last
    std::vector<std::uint32_t> Members;
    // Where the cells of the pieces' bounds are few beside the pieces, each
    // cell's first member by its place in the grid (ix * Ny + iy), one past
    // the last at the end, in place of the keys: no search to find a cell.
    std::vector<std::uint32_t> Dense;
    std::int64_t Nx = 0, Ny = 0;
  };
  explicit SpanGrid(std::shared_ptr<const TCells> cells);
  // A new query: each piece is given once in its answer.
  void StartQuery() const;
  // The pieces listed in the cell `key` not yet given, onto `out`.
  void Collect(std::int64_t key, std::vector<std::uint32_t>& out) const;
  // The cells of the grid `g` that the piece `s` (with bounds `box`), grown
  // by `reach`, passes through.
  static void CellsAlong(const TCells& g, const TSpan& s, const TBox& box,
                         double reach, std::vector<std::int64_t>& cells);
  static std::int64_t Key(std::int64_t ix, std::int64_t iy) {
    return ix * 0x100000 + iy;
  }
  std::shared_ptr<const TCells> cells_;
  mutable std::vector<std::uint32_t> seen_;  // by span: last query stamp
  mutable std::uint32_t stamp_ = 0;
  mutable std::uint64_t looks_ = 0;
};

}  // namespace kerflow
