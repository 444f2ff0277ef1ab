// Desktop parts that show nothing: for the command-line tool, the fuzz
// targets and the benchmarks, where nobody watches and nobody answers.
#pragma once

#include <memory>

#include "platform/desktop.h"

namespace kerflow {

// A progress window nobody sees and nobody can abort.
class NullProgressWindow final : public ProgressWindow {
 public:
  void SetJobLines(std::string_view, std::string_view) override {}
  void ShowNow() override {}
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePos(std::int64_t) override {}
  void SetGaugeVisible(bool) override {}
  int AbortTag() const override { return 0; }
  void Hide() override {}
};

// A desktop that answers every question with OK or No and counts them.
class NullDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view, std::string_view, int flags) override {
    ++message_count_;
    return flags == kMbQuestionYesNo ? kIdNo : kIdOk;
  }
  void ProcessMessages() override {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<NullProgressWindow>();
  }
  int MessageCount() const { return message_count_; }

 private:
  int message_count_ = 0;
};

// A drawing area of a given size that keeps nothing.
class NullCanvas final : public Canvas {
 public:
  NullCanvas(int width, int height) : width_(width), height_(height) {}
  void RemovePicture() override {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int, int, int, int) override {}
  void SetPenColor(TColor) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void TextOut(int, int, std::string_view) override {}
  void Hide() override {}
  void Show() override {}

 private:
  int width_;
  int height_;
};

}  // namespace kerflow
