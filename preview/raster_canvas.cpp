/*
 * Keeps an RGB raster in memory and draws onto it as the desktop canvas would. Every pixel write
 * goes through Plot, which drops pixels outside the raster, so lines, rectangles and ellipses may
 * reach past the edges. A size given to SetControlSize applies only when RemovePicture rebuilds
 * the raster in white. LineTo hands its pixels to the shared rasteriser, and WritePpm saves the
 * bytes as they stand.
 */
#include "preview/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "preview/raster_line.h"

namespace kerflow {

TRasterCanvas::TRasterCanvas(int width, int height)
    : control_width_(std::max(width, 0)), control_height_(std::max(height, 0)) {
  // Allocates the raster at once, so Plot and Pixel find a buffer that matches width_ and height_.
  RemovePicture();
}

void TRasterCanvas::SetControlSize(int width, int height) {
  control_width_ = std::max(width, 0);
  control_height_ = std::max(height, 0);
}

void TRasterCanvas::RemovePicture() {
  width_ = control_width_;
  height_ = control_height_;
  // 0xFF in all three bytes makes every pixel white.
  rgb_.assign(
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3,
      0xFF);
  texts_.clear();
}

void TRasterCanvas::Plot(std::int64_t x, std::int64_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Row-major at three bytes a pixel: pixel (2, 1) of a 10-wide raster starts at byte (1 * 10 + 2)
  // * 3 = 36.
  std::uint8_t* p =
      rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
  // The colour's bits 16..23 go to the first byte and bits 0..7 to the last; Pixel reassembles
  // them in the same order.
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
  // right and bottom are exclusive, and the fill is white whatever the pen holds.
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) Plot(x, y, clWhite);
  }
}

void TRasterCanvas::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void TRasterCanvas::LineTo(int x, int y) {
  const int x0 = pen_x_;
  const int y0 = pen_y_;
  // The pen moves to (x, y) before drawing, so the next LineTo continues from here even when none
  // of this line fell inside the raster.
  pen_x_ = x;
  pen_y_ = y;
  const TColor color = pen_;
  RasterLine(x0, y0, x, y, width_, height_,
             [&](std::int64_t px, std::int64_t py) { Plot(px, py, color); });
}

void TRasterCanvas::Ellipse(int left, int top, int right, int bottom) {
  // The pixels left..right-1 and top..bottom-1 hold the ellipse.
  const double cx = (static_cast<double>(left) + right - 1) / 2;
  const double cy = (static_cast<double>(top) + bottom - 1) / 2;
  const double rx = (static_cast<double>(right) - left - 1) / 2;
  const double ry = (static_cast<double>(bottom) - top - 1) / 2;
  // A box that is empty or inverted draws nothing.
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
  // A failed header skips the pixel write, but the file is still closed and a failed close also
  // makes the result false.
  bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width_, height_) > 0;
  ok = ok && std::fwrite(rgb_.data(), 1, rgb_.size(), file) == rgb_.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace kerflow
