// The table of drawn segments: one row per drawn trace segment, rows
// numbered from 1, six 32-bit columns. Every later look at the drawing
// (highlight, pick, marks, dump) works on this table alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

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

class TPrefaultThread;

class TLineTable {
 public:
  TLineTable();
  TLineTable(const TLineTable& other);
  TLineTable& operator=(const TLineTable& other);
  TLineTable(TLineTable&& other) noexcept;
  TLineTable& operator=(TLineTable&& other) noexcept;
  ~TLineTable();

  // Makes the table rows 1..rows, every column 0. The table is created once
  // at its final size, never grown row by row. Its memory comes zeroed from
  // the system. In a table of millions of rows, the pages of the first
  // `rows_to_be_written` rows are faulted in on a thread of its own, from
  // the first row on, ahead of the rows being written; the others get a
  // page only if written. Throws std::bad_alloc.
  void Create(std::size_t rows, std::size_t rows_to_be_written);
  void Create(std::size_t rows) { Create(rows, rows); }
  void Clear();
  std::size_t RowCount() const { return count_; }

  // 1-based row access; row must lie in 1..RowCount().
  TLineRow& operator[](std::size_t row) { return rows_[row - 1]; }
  const TLineRow& operator[](std::size_t row) const { return rows_[row - 1]; }

 private:
  void Swap(TLineTable& other) noexcept;

  TLineRow* rows_ = nullptr;
  std::size_t count_ = 0;
  // Faults the rows' pages in; stopped and joined before they are freed.
  std::unique_ptr<TPrefaultThread> prefault_;
};

// Draws one row's segment with the pen as it is: the same operation for the
// first drawing and every redraw, so a redraw covers exactly the same pixels.
inline void DrawRow(Canvas& canvas, const TLineRow& row) {
  canvas.MoveTo(row.X1, row.Y1);
  canvas.LineTo(row.X2, row.Y2);
}

}  // namespace kerflow
