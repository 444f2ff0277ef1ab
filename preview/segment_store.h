// The drawn segments of a trace in world millimetres, kept compactly in
// memory beside the line table: one row per row of the table (every record
// that is not a dwell, in the order of the trace file). A zoomed view is
// drawn and picked from here, never by reading the trace file or the
// program again.
//
// Consecutive segments of a trace nearly always join end to start, so a
// row stores its end point only (two floats) and a bit that says whether its
// start is a point of its own. Rows are grouped in chunks with a bounding
// box, so that a view that shows a small part of the drawing skips the rest.
// The rows that are chords of an arc keep the arc's circle beside them, so
// that a zoomed view can draw the arc itself rather than its chords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "trace/motion_step.h"

namespace kerflow {

struct TWorldSegment {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The rows [FirstRow, FirstRow + Rows) are the chords of one arc: row
// FirstRow + k runs on the circle from the angle StartAngle + k * Step to
// the next (the first from the arc's start point, the last to its end).
struct TStoredArc {
  std::uint64_t FirstRow = 0;  // 0-based
  std::uint64_t Rows = 0;
  double CentreX = 0.0;  // mm
  double CentreY = 0.0;
  double Radius = 0.0;
  double StartAngle = 0.0;  // radians
  double Step = 0.0;        // radians per chord, negative clockwise
};

class TSegmentStore final : public TRecordSink {
 public:
  static constexpr std::size_t kChunkRows = 1024;

  struct TChunk {
    // Of every finite point in the chunk, and of the arcs' bulges beyond
    // their chords.
    float MinX, MinY, MaxX, MaxY;
    std::uint64_t FirstPoint;  // the start point of its first row
  };

  // Takes a record; a dwell (negative Speed) makes no row, as in the table.
  bool Append(const TMotionStep& step) override;
  void BeginArc(const TArcShape& arc) override;
  bool AppendChord(const TMotionStep& step) override;
  void Clear();

  std::size_t RowCount() const { return rows_; }
  const std::vector<TChunk>& Chunks() const { return chunks_; }
  // In the order of their rows.
  const std::vector<TStoredArc>& Arcs() const { return arcs_; }

  // Visits the rows [first, last) (0-based) in order:
  // visit(row, segment). Rows past RowCount() are not visited.
  template <class Visit>
  void ForEachRow(std::size_t first, std::size_t last, Visit&& visit) const;

 private:
  void AddRow(const TMotionStep& step);
  void AddPoint(float x, float y);
  void WidenBox(float x, float y);
  float PointX(std::uint64_t p) const {
    return blocks_[p >> kBlockBits][2 * (p & kBlockMask)];
  }
  float PointY(std::uint64_t p) const {
    return blocks_[p >> kBlockBits][2 * (p & kBlockMask) + 1];
  }
  bool Fresh(std::size_t row) const {
    return (fresh_[row >> 6] >> (row & 63)) & 1u;
  }

  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint64_t kBlockMask =
      (std::uint64_t{1} << kBlockBits) - 1;

  // Points in blocks that never move, two floats each.
  std::vector<std::unique_ptr<float[]>> blocks_;
  std::uint64_t points_ = 0;
  std::vector<std::uint64_t> fresh_;  // per row: its start is a new point
  std::vector<TChunk> chunks_;
  std::size_t rows_ = 0;
  std::vector<TStoredArc> arcs_;
  bool arc_open_ = false;  // chords go to arcs_.back()
};

template <class Visit>
void TSegmentStore::ForEachRow(std::size_t first, std::size_t last,
                               Visit&& visit) const {
  if (last > rows_) last = rows_;
  if (first >= last) return;
  // From the chunk's first row on: a row's start is the point after the
  // previous row's end when it is fresh, that end itself when not; its end
  // is the point after its start.
  const std::size_t chunk_row = first - first % kChunkRows;
  std::uint64_t start = chunks_[chunk_row / kChunkRows].FirstPoint;
  std::uint64_t end = start + 1;
  for (std::size_t row = chunk_row; row < last; ++row) {
    if (row != chunk_row) {
      start = Fresh(row) ? end + 1 : end;
      end = start + 1;
    }
    if (row < first) continue;
    visit(row, TWorldSegment{PointX(start), PointY(start), PointX(end),
                             PointY(end)});
  }
}

}  // namespace kerflow
