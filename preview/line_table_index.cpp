/*
 * Builds and queries the look-up aid over a drawn line table. Build makes one pass over rows
 * 1..row_count, noting whether line numbers never decrease and folding each run of kChunkRows rows
 * into one pixel box. Fits recognises the same table by its count, size and row 1's address; only
 * then should FirstRowOfLine halve over the rows, or NextRowNear skip chunks whose box misses a
 * point.
 */
#include "preview/line_table_index.h"

#include <algorithm>

namespace kerflow {

void TLineTableIndex::Clear() {
  first_row_ = nullptr;
  table_rows_ = 0;
  row_count_ = 0;
  lines_sorted_ = false;
  boxes_.clear();
  boxes_.shrink_to_fit();
}

void TLineTableIndex::Build(const TLineTable& table, std::int64_t row_count) {
  Clear();
  // A count above the table's rows is cut down to them, and a negative one to 0, so the loop never
  // reads past the table.
  row_count = std::clamp<std::int64_t>(
      row_count, 0, static_cast<std::int64_t>(table.RowCount()));
  table_rows_ = table.RowCount();
  // Row 1's address tells this table apart from another; an empty table has no row 1, and nullptr
  // stands for it.
  first_row_ = table_rows_ > 0 ? &table[1] : nullptr;
  row_count_ = row_count;
  lines_sorted_ = true;
  boxes_.reserve(
      static_cast<std::size_t>((row_count + kChunkRows - 1) / kChunkRows));
  for (std::int64_t i = 1; i <= row_count; ++i) {
    const TLineRow& row = table[static_cast<std::size_t>(i)];
    if (i > 1 && row.LineNo < table[static_cast<std::size_t>(i - 1)].LineNo)
      lines_sorted_ = false;
    const TBox box{std::min(row.X1, row.X2), std::min(row.Y1, row.Y2),
                   std::max(row.X1, row.X2), std::max(row.Y1, row.Y2)};
    // Rows 1, 257, 513 and so on start a new box: with 256 rows a chunk, (i - 1) % 256 is 0 there,
    // so row 300 widens the second box.
    if ((i - 1) % kChunkRows == 0) {
      boxes_.push_back(box);
      continue;
    }
    TBox& chunk = boxes_.back();
    chunk.MinX = std::min(chunk.MinX, box.MinX);
    chunk.MinY = std::min(chunk.MinY, box.MinY);
    chunk.MaxX = std::max(chunk.MaxX, box.MaxX);
    chunk.MaxY = std::max(chunk.MaxY, box.MaxY);
  }
}

bool TLineTableIndex::Fits(const TPreviewFields& fields) const {
  const TLineTable& table = fields.LineTable;
  return fields.LineTableCount == row_count_ &&
         table.RowCount() == table_rows_ &&
         (table_rows_ == 0 ? first_row_ == nullptr : &table[1] == first_row_);
}

std::int64_t TLineTableIndex::FirstRowOfLine(const TLineTable& table,
                                             std::int32_t line) const {
  // The first row whose line is not below `line`.
  std::int64_t lo = 1;
  std::int64_t hi = row_count_ + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (table[static_cast<std::size_t>(mid)].LineNo < line)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo ends at row_count + 1 when every line is below `line`; a row at lo with a higher line means
  // no row has it.
  if (lo <= row_count_ && table[static_cast<std::size_t>(lo)].LineNo == line)
    return lo;
  return 0;
}

std::int64_t TLineTableIndex::NextRowNear(std::int64_t row, std::int32_t x,
                                          std::int32_t y) const {
  if (row < 1) row = 1;
  for (auto c = static_cast<std::size_t>((row - 1) / kChunkRows);
       c < boxes_.size(); ++c) {
    const TBox& box = boxes_[c];
    if (x >= box.MinX && x <= box.MaxX && y >= box.MinY && y <= box.MaxY)
      return std::max(row, static_cast<std::int64_t>(c) * kChunkRows + 1);
  }
  return row_count_ + 1;
}

}  // namespace kerflow
