/*
 * Formats the part's size and the run time as labels. Both labels pass their numbers through
 * FormatWhole, which rounds halves away from zero and returns nothing for infinite or NaN input.
 * SizeLabel then falls back to its undefined text.
 */
#include "trace/extents_time.h"

#include <charconv>
#include <cmath>

namespace kerflow {

std::optional<std::string> FormatWhole(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = std::round(value);  // halves away from zero
  // A value such as -0.3 rounds to -0.0, and this branch keeps "-0" out of the label.
  if (whole == 0.0) return std::string("0");
  char text[400];
  const auto [end, error] = std::to_chars(text, text + sizeof text, whole,
                                          std::chars_format::fixed, 0);
  if (error != std::errc{}) return std::nullopt;
  return std::string(text, end);
}

std::string SizeLabel(const TExtents& extents) {
  static constexpr const char* kUndefined = "Размеры детали не определены";
  if (!extents.Any) return kUndefined;
  const auto width = FormatWhole(extents.MaxX - extents.MinX);
  const auto height = FormatWhole(extents.MaxY - extents.MinY);
  // A width or height that overflows to infinity cannot be written.
  if (!width || !height) return kUndefined;
  return "Размеры детали в мм : " + *width + " x " + *height;
}

std::string TimeLabel(double run_time) {
  static constexpr const char* kPrefix = "Приблизительное время работы ";
  if (!std::isfinite(run_time)) return std::string(kPrefix) + "не определено";
  // Exactly 60 s stays in seconds. For 125.6 s, minutes = 2 and seconds = 5.6, which is written as
  // 6.
  if (run_time > 60) {
    const double minutes = std::trunc(run_time / 60);
    const double seconds = run_time - minutes * 60;
    const auto m = FormatWhole(minutes);
    const auto s = FormatWhole(seconds);
    return std::string(kPrefix) + *m + " мин. " + *s + " сек.";
  }
  return std::string(kPrefix) + *FormatWhole(run_time) + " сек.";
}

}  // namespace kerflow
