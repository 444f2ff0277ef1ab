// The small layer between the toolkit-free core and whatever shows it:
// the Qt window, the command-line tool or a recording fake in the tests.
// It holds only what the core truly asks of a desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kerflow {

// Message box flags, with the values the operator's controller world knows.
inline constexpr int kMbExclamationOk = 48;  // exclamation icon, OK button
inline constexpr int kMbQuestionYesNo = 36;  // question icon, Yes and No
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A colour as 0xRRGGBB.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

// The progress window of one long job. A job creates it, drives it and
// destroys it (by releasing the pointer) at its end.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // The two lines naming the job; UTF-8.
  virtual void SetJobLines(std::string_view line4, std::string_view line5) = 0;
  // Shows the window without waiting and paints it at once.
  virtual void ShowNow() = 0;
  virtual void SetGaugeMax(std::int64_t max) = 0;
  virtual void SetGaugePos(std::int64_t pos) = 0;
  virtual void SetGaugeVisible(bool visible) = 0;
  // The abort request: 0 at creation, 1 after the abort panel was clicked.
  virtual int AbortTag() const = 0;
  virtual void Hide() = 0;
};

// The drawing surface (a bitmap that keeps what is drawn on it).
// The brush is white and never changes; the pen is one pixel wide and solid.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Removes the picture: the drawing area is empty, and the next drawing
  // starts on a fresh white bitmap the size of the drawing area now.
  virtual void RemovePicture() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Fills the rectangle [left, right) x [top, bottom) with the brush.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the pen position to (x, y), the end pixel excluded, and
  // moves the pen there.
  virtual void LineTo(int x, int y) = 0;
  // An ellipse inscribed in [left, right) x [top, bottom): outline with the
  // pen, inside with the brush.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  // Black text in the default font on an opaque white box, top-left corner
  // at (x, y). The text is Windows-1251 bytes.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
};

// The program text: one block per line, each a Windows-1251 byte string.
class ProgramText {
 public:
  virtual ~ProgramText() = default;
  virtual std::size_t LineCount() const = 0;
  virtual std::string_view Line(std::size_t index) const = 0;  // 0-based
  virtual void Append(std::string_view line) = 0;
  virtual void Clear() = 0;
  // True when nothing (no event handler) changes the text while the core
  // works through it, so that it may be read ahead on another thread.
  virtual bool Unchanging() const { return false; }
};

// What the core asks of the desktop as a whole.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Text and caption are UTF-8; line breaks inside the text are LF CR.
  // Returns the button pressed (kIdOk, kIdYes, kIdNo).
  virtual int MessageBox(std::string_view text, std::string_view caption,
                         int flags) = 0;
  // Lets the window system process pending events (repaints, clicks).
  virtual void ProcessMessages() = 0;
  // Creates the progress window of a new job.
  virtual std::unique_ptr<ProgressWindow> CreateProgressWindow() = 0;
};

}  // namespace kerflow
