// The desktop interface of the core, realised with Qt widgets: message
// boxes through the window's dialogs, the event pump, the progress window,
// the drawing canvas of Image1 and the program text of RichEdit1.
#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

class QPlainTextEdit;
class QTextDocument;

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
  unsigned calls_ = 0;
};

// The picture box: shows the drawing bitmap, reports clicks in drawing
// pixels.
class TImage1 final : public QWidget {
  Q_OBJECT
 public:
  explicit TImage1(QWidget* parent = nullptr);
  QImage& Picture() { return picture_; }
  const QImage& Picture() const { return picture_; }

 signals:
  void MouseDown(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

// The canvas of Image1: a bitmap of format RGB32 drawn pixel by pixel.
class TQtCanvas final : public Canvas {
 public:
  explicit TQtCanvas(TImage1* image) : image_(image) {}
  void RemovePicture() override;
  // The size of the drawing area now (Image1 fills its panel).
  int Width() const override;
  int Height() const override;
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override { pen_ = color; }
  void MoveTo(int x, int y) override {
    pen_x_ = x;
    pen_y_ = y;
  }
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Hide() override;
  void Show() override;

 private:
  QImage& Bitmap();  // makes the bitmap when there is none yet
  void Changed();    // asks for a repaint when the image is visible

  TImage1* image_;
  TColor pen_ = clBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

// The program text of RichEdit1. The lines are kept as Windows-1251 bytes
// beside the widget; the widget is filled in one operation and read back
// only after the operator has edited it. The widget's document for a new
// text is built on a worker thread (BeginFill) while the trace of that text
// runs, and put into the widget at FinishFill.
class TRichEditLines final : public ProgramText {
 public:
  explicit TRichEditLines(QPlainTextEdit* edit);
  ~TRichEditLines() override;
  std::size_t LineCount() const override;
  std::string_view Line(std::size_t index) const override;
  void Append(std::string_view line) override;
  void Clear() override;

  // Replaces the lines by the text (Windows-1251 bytes), split at CR LF, LF
  // or CR, as a text file is loaded. The widget shows them after Flush.
  void SetText(std::string_view bytes);
  // Starts building the widget's document while lines are still being
  // appended (a conversion): the worker takes them in chunks as they come.
  void StartStreaming();
  // Starts building the widget's document for the lines not yet shown, or
  // ends the stream.
  void BeginFill();
  // Puts the document built since BeginFill into the widget.
  void FinishFill();
  // Shows the lines not yet shown in the widget, in one go.
  void Flush() {
    BeginFill();
    FinishFill();
  }
  // The whole text as bytes, each line followed by CR LF.
  std::string TextWithCrLf() const;

 private:
  void SyncFromWidget() const;  // after an edit by the operator
  void OnContentsChanged();
  void WatchDocument();
  struct TFillJob;
  void StartFill();
  void ShipLines();
  void DropFill();

  QPlainTextEdit* edit_;
  mutable std::string bytes_;                // all lines, back to back
  mutable std::vector<std::size_t> starts_;  // start of each line in bytes_
  mutable bool stale_ = false;        // the widget holds text not yet read back
  bool pending_ = false;              // lines appended but not yet shown
  bool filling_ = false;              // we are filling the widget ourselves
  std::future<QTextDocument*> fill_;  // the document being built
  std::shared_ptr<TFillJob> job_;     // what the worker builds it from
  std::size_t shipped_ = 0;           // lines given to the worker
  QTextDocument* own_document_ = nullptr;  // the one we put in the widget
};

}  // namespace kerflow
