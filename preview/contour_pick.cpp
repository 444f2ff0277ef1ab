#include "preview/contour_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "preview/table_scan.h"

namespace kerflow {

using edit_scan::DrawRun;
using edit_scan::FindFirstRow;
using edit_scan::kSuperseded;
using edit_scan::LiveRowCount;
using edit_scan::NormalColor;

bool SegmentHit(const TLineRow& row, std::int32_t x, std::int32_t y) {
  const std::int64_t x1 = row.X1, y1 = row.Y1, x2 = row.X2, y2 = row.Y2;
  if (x < std::min(x1, x2) || x > std::max(x1, x2) || y < std::min(y1, y2) ||
      y > std::max(y1, y2)) {
    return false;
  }
  // The segment's line A*x + B*y + C = 0 with integer coefficients taken in
  // the stored order of its points: A = y2 - y1, B = x1 - x2,
  // C = (y1 - y2)*x1 + (x2 - x1)*y1. A*X + B*Y + C is evaluated as
  // A*(X - x1) + B*(Y - y1), the same integer, whose terms stay within 64
  // bits because inside the box |X - x1| <= |B| and |Y - y1| <= |A|.
  const std::int64_t a = y2 - y1;
  const std::int64_t b = x1 - x2;
  constexpr std::int64_t kExactSpan = (std::int64_t{1} << 31) - 1;
  double numerator;
  if (std::llabs(a) <= kExactSpan && std::llabs(b) <= kExactSpan) {
    const std::int64_t n = a * (x - x1) + b * (y - y1);
    numerator = static_cast<double>(n < 0 ? -n : n);
  } else {
    // Spans of more than 2^31 pixels come only from a drawing far outside
    // the window; double arithmetic keeps them defined.
    numerator = std::fabs(static_cast<double>(a) * static_cast<double>(x - x1) +
                          static_cast<double>(b) * static_cast<double>(y - y1));
  }
  double d2 = static_cast<double>(a) * static_cast<double>(a) +
              static_cast<double>(b) * static_cast<double>(b);
  if (d2 < 1e-6) d2 = 1.0;  // a segment of zero length
  const double distance = numerator / std::sqrt(d2);
  return distance < 1.0;
}

namespace {

// Takes the red line highlight of a caret move away. Returns false when
// another handler took over during a pump.
bool RemoveLineHighlight(Desktop& desktop, Canvas& canvas,
                         TPreviewFields& fields, const TLineTableIndex* index) {
  if (fields.HighlightLine <= 0) return true;
  const std::int32_t line = fields.HighlightLine;
  auto still_ours = [&] { return fields.HighlightLine == line; };
  const std::int64_t first =
      edit_scan::FindFirstRowOfLine(desktop, fields, line, still_ours, index);
  if (first == kSuperseded) return false;
  if (first > 0) {
    const TColor color = NormalColor(fields, first);
    if (!DrawRun(desktop, canvas, fields, first, &TLineRow::LineNo, line, color,
                 still_ours)) {
      return false;
    }
  }
  fields.HighlightLine = 0;
  return true;
}

// The first row, in table order, whose segment the click touches: 0 when
// none, kSuperseded when another handler took over during a pump.
std::int64_t FindHitRow(std::int32_t x, std::int32_t y, Desktop& desktop,
                        const TPreviewFields& fields,
                        const TLineTableIndex* index) {
  const std::int32_t contour_at_start = fields.HighlightContour;
  for (std::int64_t i = 1;; ++i) {
    desktop.ProcessMessages();
    if (fields.HighlightLine != 0 ||
        fields.HighlightContour != contour_at_start) {
      return kSuperseded;
    }
    if (i > LiveRowCount(fields)) return 0;
    // Rows whose chunk's box keeps the click out cannot pass the box test.
    if (index && index->Fits(fields)) {
      i = index->NextRowNear(i, x, y);
      if (i > LiveRowCount(fields)) return 0;
    }
    if (SegmentHit(fields.LineTable[static_cast<std::size_t>(i)], x, y)) {
      return i;
    }
  }
}

// Puts the caret at the start of program line `line_no` (1-based), kept
// inside the text as it is now: the text may have been edited since the
// trace, so the table can name a line the text no longer has.
void PutCaretOnLine(std::int64_t line_no, TextCaret& caret) {
  const std::int64_t lines = caret.LineCount();
  std::int64_t index = line_no - 1;
  if (index > lines - 1) index = lines - 1;
  if (index < 0) index = 0;
  caret.PutCaretAtLineStart(index);
}

}  // namespace

namespace {

// Step 3 of a pick: the contour of the hit row turns red, the one red before
// black, and the caret goes to the contour's first block.
void PickHitRow(std::int64_t hit, Desktop& desktop, Canvas& canvas,
                TPreviewFields& fields, TextCaret& caret) {
  if (hit <= 0 || hit > LiveRowCount(fields)) return;
  const std::int32_t contour =
      fields.LineTable[static_cast<std::size_t>(hit)].Contour;
  if (contour == 0 || contour == fields.HighlightContour) return;
  std::int64_t caret_line = 0;
  {
    edit_scan::HiddenDrawing hidden(canvas);

    if (fields.HighlightContour > 0) {
      const std::int32_t old = fields.HighlightContour;
      auto still_ours = [&] {
        return fields.HighlightContour == old && fields.HighlightLine == 0;
      };
      const std::int64_t first =
          FindFirstRow(desktop, fields, &TLineRow::Contour, old, still_ours);
      if (first == kSuperseded) return;
      if (first > 0 && !DrawRun(desktop, canvas, fields, first,
                                &TLineRow::Contour, old, clBlack, still_ours)) {
        return;
      }
    }

    fields.HighlightContour = contour;
    auto still_ours = [&] {
      return fields.HighlightContour == contour && fields.HighlightLine == 0;
    };

    // Walk back to the first row of the contour's run that holds the hit.
    std::int64_t first = hit;
    while (first > 1) {
      desktop.ProcessMessages();
      if (!still_ours() || first > LiveRowCount(fields)) return;
      if (fields.LineTable[static_cast<std::size_t>(first - 1)].Contour !=
          contour) {
        break;
      }
      --first;
    }
    caret_line = fields.LineTable[static_cast<std::size_t>(first)].LineNo;

    if (!DrawRun(desktop, canvas, fields, first, &TLineRow::Contour, contour,
                 clRed, still_ours)) {
      return;
    }
  }

  // Moving the caret from here must not count as the operator's selection,
  // which would take the contour highlight away again.
  fields.FollowSelection = 0;
  PutCaretOnLine(caret_line, caret);
  fields.FollowSelection = 1;
}

}  // namespace

void PickContour(std::int32_t x, std::int32_t y, Desktop& desktop,
                 Canvas& canvas, TPreviewFields& fields, TextCaret& caret,
                 const TLineTableIndex* index) {
  if (!RemoveLineHighlight(desktop, canvas, fields, index)) return;
  PickHitRow(FindHitRow(x, y, desktop, fields, index), desktop, canvas, fields,
             caret);
}

void PickContourRow(std::int64_t row, Desktop& desktop, Canvas& canvas,
                    TPreviewFields& fields, TextCaret& caret,
                    const TLineTableIndex* index) {
  if (!RemoveLineHighlight(desktop, canvas, fields, index)) return;
  PickHitRow(row, desktop, canvas, fields, caret);
}

}  // namespace kerflow
