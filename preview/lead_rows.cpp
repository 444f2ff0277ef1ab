#include "preview/lead_rows.h"

#include <algorithm>
#include <cstddef>

namespace kerflow {

std::vector<bool> FindLeadRows(const TLineTable& table, std::int64_t rows) {
  const std::size_t count =
      rows <= 0 ? 0
                : std::min(static_cast<std::size_t>(rows), table.RowCount());
  std::vector<bool> leads(count + 1, false);
  std::size_t first = 1;
  while (first <= count) {
    const std::int32_t contour = table[first].Contour;
    std::size_t last = first;  // the run is [first, last]
    while (last + 1 <= count && table[last + 1].Contour == contour) ++last;
    const std::size_t next = last + 1;
    if (contour > 0) {
      // The lead-in's rows [first, in_end], the lead-out's [out_begin, last].
      std::size_t in_end = first;
      while (in_end < last && table[in_end + 1].LineNo == table[first].LineNo)
        ++in_end;
      std::size_t out_begin = last;
      while (out_begin > in_end &&
             table[out_begin - 1].LineNo == table[last].LineNo)
        --out_begin;
      const bool three_lines = out_begin > in_end + 1;
      const TLineRow& in = table[in_end];
      const TLineRow& out = table[out_begin];
      if (three_lines && in.X2 == out.X1 && in.Y2 == out.Y1) {
        for (std::size_t r = first; r <= in_end; ++r) leads[r] = true;
        for (std::size_t r = out_begin; r <= last; ++r) leads[r] = true;
      }
    }
    first = next;
  }
  return leads;
}

void DrawLeads(Canvas& canvas, TPreviewFields& fields) {
  fields.LeadRows = FindLeadRows(fields.LineTable, fields.LineTableCount);
  // Every row again in table order, each in its colour, as a repaint after
  // a pick draws them: so the two pictures agree pixel for pixel where a
  // lead meets its contour. Rows that were not drawn hold no segment.
  for (std::size_t r = 1; r < fields.LeadRows.size(); ++r) {
    const TLineRow& row = fields.LineTable[r];
    canvas.SetPenColor(NormalRowColor(row, fields.LeadRows[r]));
    DrawRow(canvas, row);
  }
}

}  // namespace kerflow
