#include "preview/contour_marks.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "preview/table_scan.h"

namespace kerflow {

namespace {

// The number's box stands this many pixels above the segment's start.
constexpr std::int64_t kNumberRise = 8;

std::int32_t NumberTop(std::int32_t y1) {
  const std::int64_t top = std::int64_t{y1} - kNumberRise;
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(top < kLowest ? kLowest : top);
}

}  // namespace

void WriteContourNumbers(Desktop& desktop, Canvas& canvas,
                         const TPreviewFields& fields) {
  edit_scan::HiddenDrawing hidden(canvas);
  std::int32_t written_last = 0;
  char digits[16];
  for (std::int64_t i = 1;; ++i) {
    desktop.ProcessMessages();
    if (i > edit_scan::LiveRowCount(fields)) break;
    const TLineRow& row = fields.LineTable[static_cast<std::size_t>(i)];
    const std::int32_t contour = row.Contour;
    if (contour == 0 || contour == written_last) continue;
    const auto end = std::to_chars(digits, digits + sizeof digits, contour).ptr;
    canvas.TextOut(
        row.X1, NumberTop(row.Y1),
        std::string_view(digits, static_cast<std::size_t>(end - digits)));
    written_last = contour;
  }
}

}  // namespace kerflow
