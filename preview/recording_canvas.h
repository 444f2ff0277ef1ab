// Canvases that keep or stream the drawing operations instead of pixels:
// a recorder (tests, scripts) and an SVG writer (a picture of the drawing
// in its own colours, for looking at a program without the window).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

struct TCanvasOp {
  enum class TKind {
    kRemovePicture,
    kFillRect,
    kSetPenColor,
    kMoveTo,
    kLineTo,
    kEllipse,
    kTextOut,
    kHide,
    kShow,
  };
  TKind Kind = TKind::kRemovePicture;
  int A = 0;         // x, or left
  int B = 0;         // y, or top
  int C = 0;         // right
  int D = 0;         // bottom
  TColor Color = 0;  // pen colour (kSetPenColor), or the pen at the time
  std::string Text;  // kTextOut

  static TCanvasOp Make(TKind kind, int a = 0, int b = 0, int c = 0,
                        int d = 0) {
    TCanvasOp op;
    op.Kind = kind;
    op.A = a;
    op.B = b;
    op.C = c;
    op.D = d;
    return op;
  }
  bool operator==(const TCanvasOp&) const = default;
};

class TRecordingCanvas final : public Canvas {
 public:
  TRecordingCanvas(int width, int height) : width_(width), height_(height) {}

  void RemovePicture() override {
    Add(TCanvasOp::Make(TCanvasOp::TKind::kRemovePicture));
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Hide() override { Add(TCanvasOp::Make(TCanvasOp::TKind::kHide)); }
  void Show() override { Add(TCanvasOp::Make(TCanvasOp::TKind::kShow)); }

  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  const std::vector<TCanvasOp>& Ops() const { return ops_; }
  void ClearOps() { ops_.clear(); }

  // A drawn segment: from the pen position to the LineTo point, in the pen
  // colour of the time.
  struct TSegment {
    int X1, Y1, X2, Y2;
    TColor Color;
    bool operator==(const TSegment&) const = default;
  };
  std::vector<TSegment> Segments() const;

 private:
  void Add(TCanvasOp op) {
    op.Color = op.Kind == TCanvasOp::TKind::kSetPenColor ? op.Color : pen_;
    ops_.push_back(std::move(op));
  }

  int width_;
  int height_;
  TColor pen_ = clBlack;
  std::vector<TCanvasOp> ops_;
};

// Writes each drawing operation straight into an SVG document; call
// Finish() once the drawing is done.
class TSvgCanvas final : public Canvas {
 public:
  TSvgCanvas(std::ostream& out, int width, int height);

  void RemovePicture() override {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Hide() override {}
  void Show() override {}

  // Closes the document; false when the stream failed.
  bool Finish();

 private:
  void ClosePath();

  std::ostream& out_;
  int width_;
  int height_;
  TColor pen_ = clBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
  bool path_open_ = false;
  bool at_pen_ = false;  // the open path ends at the pen position
};

}  // namespace kerflow
