#include "preview/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kerflow {

TRasterCanvas::TRasterCanvas(int width, int height)
    : control_width_(std::max(width, 0)), control_height_(std::max(height, 0)) {
  RemovePicture();
}

void TRasterCanvas::SetControlSize(int width, int height) {
  control_width_ = std::max(width, 0);
  control_height_ = std::max(height, 0);
}

void TRasterCanvas::RemovePicture() {
  width_ = control_width_;
  height_ = control_height_;
  rgb_.assign(
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3,
      0xFF);
  texts_.clear();
}

void TRasterCanvas::Plot(std::int64_t x, std::int64_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p =
      rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
  p[0] = static_cast<std::uint8_t>(color >> 16);
  p[1] = static_cast<std::uint8_t>(color >> 8);
  p[2] = static_cast<std::uint8_t>(color);
}

TColor TRasterCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
  const std::uint8_t* p =
      rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
  return (TColor{p[0]} << 16) | (TColor{p[1]} << 8) | TColor{p[2]};
}

void TRasterCanvas::FillRect(int left, int top, int right, int bottom) {
  const int l = std::max(left, 0);
  const int t = std::max(top, 0);
  const int r = std::min(right, width_);
  const int b = std::min(bottom, height_);
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) Plot(x, y, clWhite);
  }
}

void TRasterCanvas::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

namespace {

// The pixels of a line along its major axis: step i (0 <= i < major) lies
// at major offset i and minor offset floor((2*i*minor + major - 1) /
// (2*major)), which is Bresenham's choice with ties towards the start. The
// end pixel is left out. `lo` and `hi` bound the steps worth drawing.
template <typename PlotFn>
void WalkLine(std::int64_t major, std::int64_t minor, std::int64_t lo,
              std::int64_t hi, PlotFn plot) {
  if (lo > hi) return;
  const std::int64_t two_major = 2 * major;
  const std::int64_t start = 2 * lo * minor + major - 1;
  std::int64_t k = start / two_major;
  std::int64_t rem = start % two_major;
  for (std::int64_t i = lo; i <= hi; ++i) {
    plot(i, k);
    rem += 2 * minor;
    if (rem >= two_major) {
      rem -= two_major;
      ++k;
    }
  }
}

// Steps i in [0, count) whose coordinate origin + sign*i lies in [0, size).
void StepRange(std::int64_t origin, int sign, std::int64_t count,
               std::int64_t size, std::int64_t& lo, std::int64_t& hi) {
  if (sign > 0) {
    lo = std::max<std::int64_t>(0, -origin);
    hi = std::min<std::int64_t>(count - 1, size - 1 - origin);
  } else {
    lo = std::max<std::int64_t>(0, origin - (size - 1));
    hi = std::min<std::int64_t>(count - 1, origin);
  }
}

}  // namespace

void TRasterCanvas::LineTo(int x, int y) {
  std::int64_t x0 = pen_x_;
  std::int64_t y0 = pen_y_;
  std::int64_t x1 = x;
  std::int64_t y1 = y;
  pen_x_ = x;
  pen_y_ = y;
  // Far-away lines (beyond any screen) are first cut down to the area with
  // a margin, so that the exact integer walk below cannot overflow.
  constexpr std::int64_t kNear = std::int64_t{1} << 24;
  if (std::llabs(x0) > kNear || std::llabs(y0) > kNear ||
      std::llabs(x1) > kNear || std::llabs(y1) > kNear) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double fx = static_cast<double>(x0);
    const double fy = static_cast<double>(y0);
    const double dx = static_cast<double>(x1 - x0);
    const double dy = static_cast<double>(y1 - y0);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {fx + 2, width_ + 1 - fx, fy + 2, height_ + 1 - fy};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
    if (t0 > t1) return;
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
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;
  const TColor color = pen_;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  if (adx >= ady) {
    StepRange(x0, sx, adx, width_, lo, hi);
    WalkLine(adx, ady, lo, hi, [&](std::int64_t i, std::int64_t k) {
      Plot(x0 + sx * i, y0 + sy * k, color);
    });
  } else {
    StepRange(y0, sy, ady, height_, lo, hi);
    WalkLine(ady, adx, lo, hi, [&](std::int64_t i, std::int64_t k) {
      Plot(x0 + sx * k, y0 + sy * i, color);
    });
  }
}

void TRasterCanvas::Ellipse(int left, int top, int right, int bottom) {
  // The pixels left..right-1 and top..bottom-1 hold the ellipse.
  const double cx = (static_cast<double>(left) + right - 1) / 2;
  const double cy = (static_cast<double>(top) + bottom - 1) / 2;
  const double rx = (static_cast<double>(right) - left - 1) / 2;
  const double ry = (static_cast<double>(bottom) - top - 1) / 2;
  if (rx < 0 || ry < 0) return;
  const int l = std::max(left, 0);
  const int t = std::max(top, 0);
  const int r = std::min(right, width_);
  const int b = std::min(bottom, height_);
  // Inside with the brush.
  if (rx > 0 && ry > 0) {
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) {
        const double u = (x - cx) / rx;
        const double v = (y - cy) / ry;
        if (u * u + v * v < 1) Plot(x, y, clWhite);
      }
    }
  }
  // Outline with the pen: by columns and by rows, so that it stays closed.
  for (int x = l; x < r; ++x) {
    const double u = rx > 0 ? (x - cx) / rx : 0.0;
    const double h = ry * std::sqrt(std::max(0.0, 1 - u * u));
    Plot(x, std::llround(cy - h), pen_);
    Plot(x, std::llround(cy + h), pen_);
  }
  for (int y = t; y < b; ++y) {
    const double v = ry > 0 ? (y - cy) / ry : 0.0;
    const double w = rx * std::sqrt(std::max(0.0, 1 - v * v));
    Plot(std::llround(cx - w), y, pen_);
    Plot(std::llround(cx + w), y, pen_);
  }
}

void TRasterCanvas::TextOut(int, int, std::string_view text) {
  texts_.emplace_back(text);
}

bool TRasterCanvas::WritePpm(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width_, height_) > 0;
  ok = ok && std::fwrite(rgb_.data(), 1, rgb_.size(), file) == rgb_.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace kerflow
