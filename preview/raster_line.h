// The one line rasteriser of every picture: the fit's raster, the window's
// bitmap and the zoomed views. A line leaves out its end pixel, as the
// desktop canvas draws it; far-away lines are cut down to the area first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kerflow {

// The part [t0, t1] of the segment (x, y) + t (dx, dy), 0 <= t <= 1, that
// lies in the box [lo_x, hi_x] x [lo_y, hi_y] (Liang-Barsky). False when
// nothing of it does.
inline bool ClipToBox(double x, double y, double dx, double dy, double lo_x,
                      double lo_y, double hi_x, double hi_y, double& t0,
                      double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x - lo_x, hi_x - x, y - lo_y, hi_y - y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return true;
}

namespace raster_line {

// The pixels of a line along its major axis: step i (0 <= i < major) lies
// at major offset i and minor offset floor((2*i*minor + major - 1) /
// (2*major)), which is Bresenham's choice with ties towards the start. The
// end pixel is left out. `lo` and `hi` bound the steps worth drawing;
// plot(a, b) gets the major and minor coordinates a0 + sa*i and b0 + sb*k.
template <typename PlotFn>
void Walk(std::int64_t major, std::int64_t minor, std::int64_t lo,
          std::int64_t hi, std::int64_t a0, std::int64_t b0, int sa, int sb,
          PlotFn&& plot) {
  if (lo > hi) return;
  const std::int64_t two_major = 2 * major;
  // From the first step no division is needed: major - 1 < 2 * major.
  std::int64_t k = 0;
  std::int64_t rem = major - 1;
  if (lo > 0) {
    const std::int64_t start = 2 * lo * minor + major - 1;
    k = start / two_major;
    rem = start % two_major;
  }
  std::int64_t a = a0 + sa * lo;
  std::int64_t b = b0 + sb * k;
  for (std::int64_t i = lo; i <= hi; ++i) {
    plot(a, b);
    a += sa;
    rem += 2 * minor;
    if (rem >= two_major) {
      rem -= two_major;
      b += sb;
    }
  }
}

// Steps i in [0, count) whose coordinate origin + sign*i lies in [0, size).
inline void StepRange(std::int64_t origin, int sign, std::int64_t count,
                      std::int64_t size, std::int64_t& lo, std::int64_t& hi) {
  if (sign > 0) {
    lo = std::max<std::int64_t>(0, -origin);
    hi = std::min<std::int64_t>(count - 1, size - 1 - origin);
  } else {
    lo = std::max<std::int64_t>(0, origin - (size - 1));
    hi = std::min<std::int64_t>(count - 1, origin);
  }
}

}  // namespace raster_line

// Draws the line from pixel (x0, y0) to pixel (x1, y1), its end pixel left
// out, onto a width x height area: plot(x, y) is called for the pixels
// whose major coordinate lies inside the area (the minor one may not). The
// coordinates must lie within a few million pixels of the area (see
// RasterLine).
template <typename PlotFn>
void WalkNearLine(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                  std::int64_t y1, int width, int height, PlotFn&& plot) {
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  if (adx >= ady) {
    raster_line::StepRange(x0, sx, adx, width, lo, hi);
    raster_line::Walk(adx, ady, lo, hi, x0, y0, sx, sy,
                      [&](std::int64_t x, std::int64_t y) { plot(x, y); });
  } else {
    raster_line::StepRange(y0, sy, ady, height, lo, hi);
    raster_line::Walk(ady, adx, lo, hi, y0, x0, sy, sx,
                      [&](std::int64_t y, std::int64_t x) { plot(x, y); });
  }
}

// The same for any two pixels: a far-away line is first cut down to the
// area with a margin, so that the exact integer walk cannot overflow.
template <typename PlotFn>
void RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1, int width, int height, PlotFn&& plot) {
  constexpr std::int64_t kNear = std::int64_t{1} << 24;
  if (std::llabs(x0) > kNear || std::llabs(y0) > kNear ||
      std::llabs(x1) > kNear || std::llabs(y1) > kNear) {
    const double fx = static_cast<double>(x0);
    const double fy = static_cast<double>(y0);
    const double dx = static_cast<double>(x1 - x0);
    const double dy = static_cast<double>(y1 - y0);
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipToBox(fx, fy, dx, dy, -2.0, -2.0, width + 1, height + 1, t0, t1))
      return;
    const bool end_inside = t1 >= 1.0;
    x0 = std::llround(fx + t0 * dx);
    y0 = std::llround(fy + t0 * dy);
    const std::int64_t cx1 = std::llround(fx + t1 * dx);
    const std::int64_t cy1 = std::llround(fy + t1 * dy);
    if (!end_inside) {
      // The cut end lies outside the area: one pixel further keeps it drawn.
      x1 = cx1 + (dx > 0 ? 1 : dx < 0 ? -1 : 0);
      y1 = cy1 + (dy > 0 ? 1 : dy < 0 ? -1 : 0);
    }
  }
  WalkNearLine(x0, y0, x1, y1, width, height, plot);
}

}  // namespace kerflow
