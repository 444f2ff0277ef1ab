#include "preview/segment_store.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "trace/arc_chords.h"  // kPi

namespace kerflow {

void TSegmentStore::AddPoint(float x, float y) {
  const std::uint64_t block = points_ >> kBlockBits;
  if (block == blocks_.size())
    blocks_.push_back(std::make_unique<float[]>(2 * (kBlockMask + 1)));
  float* at = &blocks_[block][2 * (points_ & kBlockMask)];
  at[0] = x;
  at[1] = y;
  ++points_;
  WidenBox(x, y);
}

void TSegmentStore::WidenBox(float x, float y) {
  // The chunk's box takes every finite point; a point out of float range
  // is drawn nowhere anyway. fmin and fmax pass over the box's first NaN.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  TChunk& chunk = chunks_.back();
  chunk.MinX = std::fmin(chunk.MinX, x);
  chunk.MinY = std::fmin(chunk.MinY, y);
  chunk.MaxX = std::fmax(chunk.MaxX, x);
  chunk.MaxY = std::fmax(chunk.MaxY, y);
}

void TSegmentStore::BeginArc(const TArcShape& arc) {
  TStoredArc stored;
  stored.FirstRow = rows_;
  stored.CentreX = arc.CentreX;
  stored.CentreY = arc.CentreY;
  stored.Radius = arc.Radius;
  stored.StartAngle = arc.StartAngle;
  stored.Step =
      arc.Sweep / static_cast<double>(std::max<std::int64_t>(1, arc.Chords));
  arcs_.push_back(stored);
  arc_open_ = true;
}

bool TSegmentStore::AppendChord(const TMotionStep& step) {
  const std::size_t row = rows_;
  AddRow(step);
  if (!arc_open_ || rows_ == row) return true;
  TStoredArc& arc = arcs_.back();
  ++arc.Rows;
  // The arc between the chord's ends bulges beyond them by its sagitta; a
  // piece of more than half a circle by up to its diameter.
  const double span = std::fabs(arc.Step);
  const double bulge =
      span > kPi ? 2 * arc.Radius : arc.Radius * (1 - std::cos(span / 2));
  if (!std::isfinite(bulge) || bulge <= 0) return true;
  const auto m = static_cast<float>(bulge);
  // The record is packed: its numbers are copied out, never bound by
  // reference.
  const double ends[2][2] = {{step.StartX, step.StartY},
                             {step.EndX, step.EndY}};
  for (const auto& end : ends) {
    const auto x = static_cast<float>(end[0]);
    const auto y = static_cast<float>(end[1]);
    WidenBox(x - m, y - m);
    WidenBox(x + m, y + m);
  }
  return true;
}

bool TSegmentStore::Append(const TMotionStep& step) {
  arc_open_ = false;  // a record that is no chord ends the arc before it
  AddRow(step);
  return true;
}

void TSegmentStore::AddRow(const TMotionStep& step) {
  if (step.Speed < 0) return;  // a dwell: no row, as in the table
  const auto x1 = static_cast<float>(step.StartX);
  const auto y1 = static_cast<float>(step.StartY);
  const bool fresh = rows_ == 0 || x1 != PointX(points_ - 1) ||
                     y1 != PointY(points_ - 1) || std::isnan(x1) ||
                     std::isnan(y1);
  if (rows_ % kChunkRows == 0) {
    const float nan = std::nanf("");
    chunks_.push_back(
        TChunk{nan, nan, nan, nan, fresh ? points_ : points_ - 1});
    // A chunk that goes on from the previous one starts at that point.
    if (!fresh) WidenBox(PointX(points_ - 1), PointY(points_ - 1));
  }
  if ((rows_ >> 6) == fresh_.size()) fresh_.push_back(0);
  if (fresh) {
    fresh_[rows_ >> 6] |= std::uint64_t{1} << (rows_ & 63);
    AddPoint(x1, y1);
  }
  AddPoint(static_cast<float>(step.EndX), static_cast<float>(step.EndY));
  ++rows_;
}

void TSegmentStore::Clear() {
  blocks_.clear();
  points_ = 0;
  fresh_.clear();
  fresh_.shrink_to_fit();
  chunks_.clear();
  chunks_.shrink_to_fit();
  rows_ = 0;
  arcs_.clear();
  arcs_.shrink_to_fit();
  arc_open_ = false;
}

}  // namespace kerflow
