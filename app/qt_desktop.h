// The desktop interface of the core, realised with Qt widgets: message
// boxes through the window's dialogs, the event pump, the progress window,
// and the drawing canvas of Image1.
#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/pump_throttle.h"

namespace kerflow {

class TDialogs;

class TQtDesktop final : public Desktop {
 public:
  // `dialogs` and `owner` must outlive this object.
  TQtDesktop(TDialogs*& dialogs, QWidget* owner);
  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override;
  // Pumps the event loop, but only when a few milliseconds have passed since
  // the last pump: a call per DXF pair costs next to nothing.
  void ProcessMessages() override;
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;

  // Pumps at once, whatever the time since the last pump.
  void ProcessMessagesNow();

 private:
  TDialogs*& dialogs_;
  QWidget* owner_;
  std::chrono::steady_clock::time_point last_pump_{};
  TPumpThrottle calls_{16, 16};
};

// The picture box: shows the drawing bitmap, reports clicks in drawing
// pixels.
class TImage1 final : public QWidget {
  Q_OBJECT
 public:
  explicit TImage1(QWidget* parent = nullptr);
  QImage& Picture() { return picture_; }
  const QImage& Picture() const { return picture_; }
  // A view other than the trace's fit, shown instead of the picture while
  // it is in use (the picture keeps the fit and its colours meanwhile).
  QImage& ZoomedPicture() { return zoomed_; }
  void ShowZoomedPicture(bool shown) {
    zoomed_shown_ = shown;
    update();
  }
  bool ZoomedPictureShown() const { return zoomed_shown_; }

 signals:
  void MouseDown(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  QImage zoomed_;
  bool zoomed_shown_ = false;
};

// A canvas drawing on a bitmap of format RGB32, lines pixel by pixel with
// the core's rasteriser.
class TBitmapCanvas : public Canvas {
 public:
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override { pen_ = color; }
  void MoveTo(int x, int y) override {
    pen_x_ = x;
    pen_y_ = y;
  }
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void TextOut(int x, int y, std::string_view text) override;

 protected:
  virtual QImage& Bitmap() = 0;
  virtual void Changed() {}

 private:
  TColor pen_ = clBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

// The canvas of Image1's picture.
class TQtCanvas final : public TBitmapCanvas {
 public:
  explicit TQtCanvas(TImage1* image) : image_(image) {}
  void RemovePicture() override;
  // The size of the drawing area now (Image1 fills its panel).
  int Width() const override;
  int Height() const override;
  void Hide() override;
  void Show() override;

 private:
  QImage& Bitmap() override;  // makes the bitmap when there is none yet
  void Changed() override;    // asks for a repaint when the image is visible

  TImage1* image_;
};

// A canvas over a picture of its own size (a zoomed view): removing the
// picture clears it, hiding and showing are the window's business.
class TPictureCanvas final : public TBitmapCanvas {
 public:
  explicit TPictureCanvas(QImage& picture) : picture_(picture) {}
  void RemovePicture() override { picture_.fill(Qt::white); }
  int Width() const override { return picture_.width(); }
  int Height() const override { return picture_.height(); }
  void Hide() override {}
  void Show() override {}

 private:
  QImage& Bitmap() override { return picture_; }

  QImage& picture_;
};

}  // namespace kerflow
