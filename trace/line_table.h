// The table of drawn segments: one row per drawn trace segment, rows
// numbered from 1, six 32-bit columns. Every later look at the drawing
// (highlight, pick, marks, dump) works on this table alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

struct TLineRow {
  std::int32_t X1 = 0;       // column 1: start x in drawing pixels
  std::int32_t Y1 = 0;       // column 2: start y
  std::int32_t X2 = 0;       // column 3: end x
  std::int32_t Y2 = 0;       // column 4: end y
  std::int32_t Contour = 0;  // column 5: contour number, 0 for idle moves
  std::int32_t LineNo = 0;   // column 6: 1-based program line
};

class TLineTable {
 public:
  // Makes the table rows 1..rows, every column 0. The table is created once
  // at its final size, never grown row by row.
  void Create(std::size_t rows) { rows_.assign(rows, TLineRow{}); }
  void Clear() {
    rows_.clear();
    rows_.shrink_to_fit();
  }
  std::size_t RowCount() const { return rows_.size(); }

  // 1-based row access; row must lie in 1..RowCount().
  TLineRow& operator[](std::size_t row) { return rows_[row - 1]; }
  const TLineRow& operator[](std::size_t row) const { return rows_[row - 1]; }

 private:
  std::vector<TLineRow> rows_;
};

// Draws one row's segment with the pen as it is: the same operation for the
// first drawing and every redraw, so a redraw covers exactly the same pixels.
inline void DrawRow(Canvas& canvas, const TLineRow& row) {
  canvas.MoveTo(row.X1, row.Y1);
  canvas.LineTo(row.X2, row.Y2);
}

}  // namespace kerflow
