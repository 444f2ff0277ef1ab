// The part's extents and the machine's run time, gathered while the program
// is interpreted, and the two labels that show them.
#pragma once

#include <optional>
#include <string>

namespace kerflow {

struct TExtents {
  double MinX = 1e21;
  double MinY = 1e21;
  double MaxX = -1e21;
  double MaxY = -1e21;
  bool Any = false;  // a point has been taken in

  // Four independent tests, as the first point must set all four.
  void TakeIn(double x, double y) {
    if (x < MinX) MinX = x;
    if (y < MinY) MinY = y;
    if (x > MaxX) MaxX = x;
    if (y > MaxY) MaxY = y;
    Any = true;
  }
};

// Seconds to travel `length` mm at `feed` mm/min. A feed of 0 never ends a
// move, so such a move adds nothing instead of an infinite time.
inline double TravelSeconds(double length, double feed) {
  if (feed == 0.0) return 0.0;
  return length / feed * 60;
}

// A whole number as "%1.0f" writes it (halves away from zero), never "-0".
// Nothing for an infinite or undefined value.
std::optional<std::string> FormatWhole(double value);

// "Размеры детали в мм : W x H", or "Размеры детали не определены" when no
// point was taken in or the size cannot be written. UTF-8.
std::string SizeLabel(const TExtents& extents);

// "Приблизительное время работы ..." in seconds, or minutes and seconds
// above one minute. UTF-8.
std::string TimeLabel(double run_time);

}  // namespace kerflow
