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

// A contour number as text.
std::string_view Digits(std::int32_t contour, char (&digits)[16]) {
  const auto end = std::to_chars(digits, digits + sizeof digits, contour).ptr;
  return std::string_view(digits, static_cast<std::size_t>(end - digits));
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
    canvas.TextOut(row.X1, NumberTop(row.Y1), Digits(contour, digits));
    written_last = contour;
  }
}

void WriteContourNumbers(const TZoomScene& scene, const TZoomView& view,
                         Canvas& canvas) {
  // No number's box reaches this far: one that starts further out of the
  // area is not drawn at all.
  constexpr int kFarOut = 1000;
  const int width = canvas.Width();
  const int height = canvas.Height();
  char digits[16];
  ForEachContourStart(
      scene, view, [&](std::int32_t contour, double x, double y) {
        const int left = ScreenPixel(x);
        const int top = ScreenPixel(y) - static_cast<int>(kNumberRise);
        if (left < -kFarOut || left >= width || top < -kFarOut || top >= height)
          return;
        canvas.TextOut(left, top, Digits(contour, digits));
      });
}

}  // namespace kerflow
