// A look-up aid over a drawn line table, made once after each trace. Its
// line numbers follow the program, so they never decrease along the table
// and a line's first row is found by halving; and every chunk of rows has
// the pixel box of its segments, so a click skips the chunks it cannot
// touch. Both give the very row a scan row by row finds. The aid answers
// only for the table it was made from, unchanged; for any other table the
// scans go row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/preview_fields.h"
#include "trace/line_table.h"

namespace kerflow {

class TLineTableIndex {
 public:
  static constexpr std::int64_t kChunkRows = 256;

  // Made from rows 1..row_count of the table as it is now.
  void Build(const TLineTable& table, std::int64_t row_count);
  void Clear();

  // The table of `fields` is the one this was made from.
  bool Fits(const TPreviewFields& fields) const;
  // The line numbers never decrease along the rows.
  bool LinesSorted() const { return lines_sorted_; }
  // The first row (1-based) whose LineNo equals `line`, 0 when none; only
  // for a table that Fits and whose lines are sorted.
  std::int64_t FirstRowOfLine(const TLineTable& table, std::int32_t line) const;
  // The first row from `row` on (1-based) whose chunk's box holds the
  // pixel (x, y); row_count + 1 when none.
  std::int64_t NextRowNear(std::int64_t row, std::int32_t x,
                           std::int32_t y) const;

 private:
  struct TBox {
    std::int32_t MinX, MinY, MaxX, MaxY;
  };
  const TLineRow* first_row_ = nullptr;  // which table this was made from
  std::size_t table_rows_ = 0;
  std::int64_t row_count_ = 0;
  bool lines_sorted_ = false;
  std::vector<TBox> boxes_;  // one per chunk of rows
};

}  // namespace kerflow
