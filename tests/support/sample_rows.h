// A small drawn program as rows of the line table, and reading back from a
// recording canvas which of its rows were drawn in which colour.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "tests/support/line_canvas.h"
#include "trace/line_table.h"

namespace kerflow::testing {

// A drawn program: an idle move, contour 1 (a straight move and an arc of
// three chords), an idle move, contour 2 (two straight moves), an idle move,
// contour 3 (an arc of three chords). Lines without rows (header, jet words,
// dwells) lie between.
inline std::vector<TLineRow> SampleRows() {
  return {
      {0, 100, 10, 100, 0, 3},    // 1 idle
      {10, 100, 20, 100, 1, 5},   // 2 contour 1, line 5
      {20, 100, 25, 105, 1, 6},   // 3 contour 1, line 6 (arc chords)
      {25, 105, 25, 110, 1, 6},   // 4
      {25, 110, 20, 115, 1, 6},   // 5
      {20, 115, 40, 115, 0, 8},   // 6 idle
      {40, 115, 40, 130, 2, 10},  // 7 contour 2, line 10
      {40, 130, 50, 130, 2, 11},  // 8 contour 2, line 11
      {50, 130, 60, 140, 0, 13},  // 9 idle
      {60, 140, 65, 145, 3, 15},  // 10 contour 3, line 15 (arc chords)
      {65, 145, 70, 140, 3, 15},  // 11
      {70, 140, 75, 145, 3, 15},  // 12
  };
}

using RowColor = std::pair<int, TColor>;  // 1-based row, pen colour

// The segments drawn, as rows of `rows` (0 when no row has those points).
inline std::vector<RowColor> RowsDrawn(const std::vector<CanvasOp>& ops,
                                       const std::vector<TLineRow>& rows) {
  std::vector<RowColor> drawn;
  for (const CanvasOp& op : ops) {
    if (op.kind != CanvasOp::kLine) continue;
    int found = 0;
    for (std::size_t i = 0; i < rows.size() && found == 0; ++i) {
      const TLineRow& r = rows[i];
      if (r.X1 == op.x1 && r.Y1 == op.y1 && r.X2 == op.x2 && r.Y2 == op.y2) {
        found = static_cast<int>(i + 1);
      }
    }
    drawn.emplace_back(found, op.color);
  }
  return drawn;
}

// The colour each row shows at the end (last drawn wins); rows never drawn
// keep `initial`.
inline std::map<int, TColor> FinalColors(const std::vector<CanvasOp>& ops,
                                         const std::vector<TLineRow>& rows,
                                         const std::map<int, TColor>& initial) {
  std::map<int, TColor> colors = initial;
  for (const auto& [row, color] : RowsDrawn(ops, rows)) colors[row] = color;
  return colors;
}

// The colours the sample shows right after its trace.
inline std::map<int, TColor> NormalColors(const std::vector<TLineRow>& rows) {
  std::map<int, TColor> colors;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    colors[static_cast<int>(i + 1)] = rows[i].Contour > 0 ? clBlack : clBlue;
  }
  return colors;
}

}  // namespace kerflow::testing
