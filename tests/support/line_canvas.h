// A canvas that keeps what a test asks about: the lines drawn with their
// pen colour, the texts, and the hides and shows around a redraw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kerflow::testing {

// One thing that happened on the drawing.
struct CanvasOp {
  enum Kind { kLine, kHide, kShow, kText } kind = kLine;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TColor color = 0;
  std::string text;
};

class RecordingCanvas final : public Canvas {
 public:
  void RemovePicture() override {}
  int Width() const override { return 500; }
  int Height() const override { return 500; }
  void FillRect(int, int, int, int) override {}
  void SetPenColor(TColor color) override { pen_ = color; }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    ops.push_back({CanvasOp::kLine, x_, y_, x, y, pen_, std::string()});
    x_ = x;
    y_ = y;
  }
  void Ellipse(int, int, int, int) override {}
  void TextOut(int x, int y, std::string_view text) override {
    ops.push_back({CanvasOp::kText, x, y, 0, 0, 0, std::string(text)});
  }
  void Hide() override {
    ops.push_back({CanvasOp::kHide, 0, 0, 0, 0, 0, std::string()});
    ++hidden;
  }
  void Show() override {
    ops.push_back({CanvasOp::kShow, 0, 0, 0, 0, 0, std::string()});
    --hidden;
  }

  std::vector<CanvasOp> ops;
  int hidden = 0;  // hides not yet followed by a show

 private:
  TColor pen_ = clBlack;
  int x_ = 0, y_ = 0;
};

}  // namespace kerflow::testing
