// An off-screen drawing area: an RGB raster in memory with the line and
// ellipse semantics of the desktop canvas (a line leaves out its end pixel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

class TRasterCanvas final : public Canvas {
 public:
  TRasterCanvas(int width, int height);

  // The drawing area's size; takes effect at the next RemovePicture.
  void SetControlSize(int width, int height);

  void RemovePicture() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override { pen_ = color; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  // No font here: only the opaque box is not drawn either; the texts are
  // kept for whoever wants to look.
  void TextOut(int x, int y, std::string_view text) override;
  void Hide() override { visible_ = false; }
  void Show() override { visible_ = true; }

  bool Visible() const { return visible_; }
  TColor Pixel(int x, int y) const;  // white outside the area
  const std::vector<std::string>& Texts() const { return texts_; }
  // The picture as a binary PPM (P6) file.
  bool WritePpm(const std::string& path) const;

 private:
  void Plot(std::int64_t x, std::int64_t y, TColor color);

  int control_width_;
  int control_height_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;  // row-major, 3 bytes a pixel
  TColor pen_ = clBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
  bool visible_ = true;
  std::vector<std::string> texts_;
};

}  // namespace kerflow
