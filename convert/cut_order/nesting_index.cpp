/*
 * Provides point-in-outline tests and two bucket indexes used for nesting contours. Weigh adds one
 * span's ray crossings and nearness to a running tally, and Side turns that tally into inside,
 * outside or on the outline. SideOf weighs every span, while BandedOutline weighs only the spans
 * filed under the point's horizontal band plus the tall ones. ContourGrid files grown contour
 * bounds into a stack of grids whose cell size doubles, each contour in the finest grid where it
 * covers at most two cells each way. Both indexes are flat lists built in two passes: count per
 * bucket, prefix-sum into offsets, then fill.
 */
#include "convert/cut_order/nesting_index.h"

#include <algorithm>
#include <cmath>

namespace kerflow::nesting {
namespace {

// A span that reaches more bands than this is a tall span.
constexpr std::size_t kMaxBandsPerSpan = 32;

// Adds what one span of an outline tells about a point: whether the ray
// from it crosses the span, and whether the span passes close by.
void Weigh(const TSpan& s, double px, double py, int& crossings, bool& near) {
  if (s.Piece.Arc) {
    const double r = RadiusOf(s);
    const double cx = s.Piece.CenterX;
    const double cy = s.Piece.CenterY;
    const double dx = px - cx;
    const double dy = py - cy;
    // The distance to the whole circle bounds the distance to the arc.
    if (!near && std::fabs(std::sqrt(dx * dx + dy * dy) - r) <= kClearance)
      near = DistanceTo(s, px, py) <= kClearance;
    // Nearness has already been settled, since a point beside the circle can still be close; only
    // the crossing count is skipped for a point above, below or to the right of the whole circle.
    if (py > cy + r || py < cy - r || px > cx + r) return;
  } else if (!near) {
    // Once near is set, DistanceTo is no longer called for later spans, though crossings are still
    // counted.
    near = DistanceTo(s, px, py) <= kClearance;
  }
  crossings += RayCrossings(s, px, py);
}

TSide Side(int crossings, bool near) {
  // Nearness outranks parity, so a point within the clearance is on the outline whatever its
  // crossing count. Otherwise an odd count means inside: 3 crossings is inside, 2 is outside.
  if (near) return TSide::kOnOutline;
  return crossings % 2 == 1 ? TSide::kInside : TSide::kOutside;
}

}  // namespace

TBox BoxOf(const TPath& path) {
  // Starting from the start point gives a path with no pieces a zero-size box there.
  TBox box{path.StartX, path.StartY, path.StartX, path.StartY};
  ForEachSpan(path, [&box](const TSpan& s) { ExtendBox(box, s); });
  return box;
}

// Weighs every span, so the cost grows with the outline; BandedOutline narrows the spans for long
// outlines.
TSide SideOf(const TPath& outline, double px, double py) {
  int crossings = 0;
  bool near = false;
  ForEachSpan(outline,
              [&](const TSpan& s) { Weigh(s, px, py, crossings, near); });
  return Side(crossings, near);
}

BandedOutline::BandedOutline(const TPath& outline) {
  TBox all{outline.StartX, outline.StartY, outline.StartX, outline.StartY};
  std::vector<TBox> boxes;
  ForEachSpan(outline, [&](const TSpan& s) {
    TBox box{s.X0, s.Y0, s.X0, s.Y0};
    ExtendBox(box, s);
    ExtendBox(all, s);
    spans_.push_back(s);
    boxes.push_back(box);
  });
  // The y range is padded by kClearance at both ends, so a point just beyond the outline's height
  // still falls in a band.
  min_y_ = all.MinY - kClearance;
  const double height = all.MaxY + kClearance - min_y_;
  // About four spans per band: 100 spans give 26 bands.
  bands_ = spans_.size() / 4 + 1;
  band_height_ = height / static_cast<double>(bands_);
  // A flat or non-finite outline gets a single band, and band_height_ 0 makes Band return 0 for
  // every y.
  if (!(band_height_ > 0) || !std::isfinite(band_height_)) {
    bands_ = 1;
    band_height_ = 0;
  }
  offsets_.assign(bands_ + 1, 0);
  // Pass 0 counts each band's entries into offsets_[b + 1]; pass 1 turns the counts into starts
  // and writes span indices there, with fill tracking the next free slot of each band.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::size_t> fill;
    if (pass == 1) {
      for (std::size_t b = 0; b < bands_; ++b) offsets_[b + 1] += offsets_[b];
      members_.resize(offsets_[bands_]);
      fill.assign(offsets_.begin(), offsets_.end() - 1);
    }
    for (std::uint32_t i = 0; i < spans_.size(); ++i) {
      // A span is filed in every band touched by its box grown by kClearance in y, so a point's
      // band lists each span that could be within the clearance of it or reach its height.
      const std::size_t b0 = Band(boxes[i].MinY - kClearance);
      const std::size_t b1 = Band(boxes[i].MaxY + kClearance);
      // A span covering more than kMaxBandsPerSpan bands is kept once in tall_ instead, so one
      // long span does not fill many bands; pass 1 skips it.
      if (b1 - b0 >= kMaxBandsPerSpan) {
        if (pass == 0) tall_.push_back(i);
        continue;
      }
      for (std::size_t b = b0; b <= b1; ++b) {
        if (pass == 0) {
          ++offsets_[b + 1];
        } else {
          members_[fill[b]++] = i;
        }
      }
    }
  }
}

TSide BandedOutline::SideOf(double px, double py) const {
  int crossings = 0;
  bool near = false;
  const std::size_t b = Band(py);
  // Only the point's band and the tall spans are weighed.
  for (std::size_t k = offsets_[b]; k < offsets_[b + 1]; ++k)
    Weigh(spans_[members_[k]], px, py, crossings, near);
  for (const std::uint32_t i : tall_) Weigh(spans_[i], px, py, crossings, near);
  return Side(crossings, near);
}

std::size_t BandedOutline::Entries() const {
  return members_.size() + tall_.size();
}

std::size_t BandedOutline::Band(double y) const {
  // The band is clamped to [0, bands_ - 1], and !(b > 0) sends negative results and NaN to band 0.
  // Example: min_y_ 0, band_height_ 2.5 and y 7 give floor(2.8) = 2.
  if (!(band_height_ > 0)) return 0;
  const double b = std::floor((y - min_y_) / band_height_);
  if (!(b > 0)) return 0;
  if (b >= static_cast<double>(bands_ - 1)) return bands_ - 1;
  return static_cast<std::size_t>(b);
}

ContourGrid::ContourGrid(const std::vector<std::uint32_t>& contours,
                         const std::vector<TBox>& boxes) {
  // Boxes are grown by kJoinTolerance; grown, level_of and Members are indexed by position in
  // contours, not by contour number.
  std::vector<TBox> grown;
  grown.reserve(contours.size());
  for (const std::uint32_t c : contours) {
    const TBox& b = boxes[c];
    grown.push_back(TBox{b.MinX - kJoinTolerance, b.MinY - kJoinTolerance,
                         b.MaxX + kJoinTolerance, b.MaxY + kJoinTolerance});
  }
  all_ = grown.empty() ? TBox{} : grown.front();
  for (const TBox& b : grown) {
    all_.MinX = std::min(all_.MinX, b.MinX);
    all_.MinY = std::min(all_.MinY, b.MinY);
    all_.MaxX = std::max(all_.MaxX, b.MaxX);
    all_.MaxY = std::max(all_.MaxY, b.MaxY);
  }
  // The finest cells: about as many as contours over the bounds of all,
  // and no more than that many along either side.
  const double width = all_.MaxX - all_.MinX;
  const double height = all_.MaxY - all_.MinY;
  const double n = static_cast<double>(std::max<std::size_t>(1, grown.size()));
  // This equals sqrt(w * h / n) without forming w * h, raised where needed so the longer side has
  // at most n cells. Example: w 100, h 25, n 4 give max(10 * 2.5, 100 / 4) = 25, so the grid is 5
  // columns by 2 rows.
  double cell = std::max(std::sqrt(width) * std::sqrt(height / n),
                         std::max(width, height) / n);
  // Any non-finite extent or cell collapses to cell 0, for which Index maps every value to 0.
  if (!(cell > 0) || !std::isfinite(cell) || !std::isfinite(width) ||
      !std::isfinite(height)) {
    cell = 0;  // one cell for all
  }
  // The grids from the finest up to one of at most two cells each way.
  for (;;) {
    if (levels_.size() + 1 == kMaxLevels) cell = 0;  // never reached
    TLevel level;
    level.Cell = cell;
    if (cell > 0) {
      level.Columns = static_cast<std::int64_t>(std::floor(width / cell)) + 1;
      level.Rows = static_cast<std::int64_t>(std::floor(height / cell)) + 1;
    }
    const bool last = level.Columns <= 2 && level.Rows <= 2;
    levels_.push_back(std::move(level));
    if (last) break;
    cell *= 2;
  }
  // Each contour to the finest grid where it reaches at most two cells
  // each way; the places come in order, so each cell's list is sorted.
  std::vector<std::uint32_t> level_of(grown.size(), 0);
  for (std::size_t i = 0; i < grown.size(); ++i) {
    std::uint32_t k = 0;
    // Stops at the first level where the box's column and row indices differ by at most one;
    // otherwise k ends at the last level, which is at most two cells each way.
    for (; k + 1 < levels_.size(); ++k) {
      const TLevel& l = levels_[k];
      if (Index(grown[i].MaxX, all_.MinX, l, l.Columns) -
                  Index(grown[i].MinX, all_.MinX, l, l.Columns) <=
              1 &&
          Index(grown[i].MaxY, all_.MinY, l, l.Rows) -
                  Index(grown[i].MinY, all_.MinY, l, l.Rows) <=
              1) {
        break;
      }
    }
    level_of[i] = k;
  }
  // One offset per cell, plus one at the end.
  for (TLevel& l : levels_)
    l.Offsets.assign(static_cast<std::size_t>(l.Columns * l.Rows) + 1, 0);
  // The same count-then-fill scheme as BandedOutline, run per level, with each contour listed in
  // every cell its grown box covers at its own level.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::vector<std::size_t>> fill(levels_.size());
    if (pass == 1) {
      for (std::size_t k = 0; k < levels_.size(); ++k) {
        TLevel& l = levels_[k];
        for (std::size_t c = 0; c + 1 < l.Offsets.size(); ++c)
          l.Offsets[c + 1] += l.Offsets[c];
        l.Members.resize(l.Offsets.back());
        fill[k].assign(l.Offsets.begin(), l.Offsets.end() - 1);
      }
    }
    for (std::size_t i = 0; i < grown.size(); ++i) {
      TLevel& l = levels_[level_of[i]];
      const std::int64_t x0 = Index(grown[i].MinX, all_.MinX, l, l.Columns);
      const std::int64_t x1 = Index(grown[i].MaxX, all_.MinX, l, l.Columns);
      const std::int64_t y0 = Index(grown[i].MinY, all_.MinY, l, l.Rows);
      const std::int64_t y1 = Index(grown[i].MaxY, all_.MinY, l, l.Rows);
      for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
          // Cells are numbered row by row.
          const auto cell_no = static_cast<std::size_t>(y * l.Columns + x);
          if (pass == 0) {
            ++l.Offsets[cell_no + 1];
          } else {
            l.Members[fill[level_of[i]][cell_no]++] =
                static_cast<std::uint32_t>(i);
          }
        }
      }
    }
  }
  // Grids that hold nothing are not looked into.
  levels_.erase(
      std::remove_if(levels_.begin(), levels_.end(),
                     [](const TLevel& l) { return l.Members.empty(); }),
      levels_.end());
}

std::size_t ContourGrid::Entries() const {
  std::size_t entries = 0;
  // Counts offsets and members over the kept levels.
  for (const TLevel& l : levels_)
    entries += l.Offsets.size() + l.Members.size();
  return entries;
}

std::int64_t ContourGrid::Index(double v, double from, const TLevel& level,
                                std::int64_t count) const {
  // A cell of 0 or a NaN quotient maps to 0, and results are clamped to [0, count - 1], so values
  // outside all_ fall in the edge cells.
  if (!(level.Cell > 0)) return 0;
  const double i = std::floor((v - from) / level.Cell);
  if (!(i > 0)) return 0;
  if (i >= static_cast<double>(count - 1)) return count - 1;
  return static_cast<std::int64_t>(i);
}

std::size_t ContourGrid::CellOf(const TLevel& level, double x, double y) const {
  // Row-major cell number, matching how the constructor filed members.
  return static_cast<std::size_t>(Index(y, all_.MinY, level, level.Rows) *
                                      level.Columns +
                                  Index(x, all_.MinX, level, level.Columns));
}

}  // namespace kerflow::nesting
