// A desktop that answers every question and shows nothing: the fuzz
// targets want speed and silence, not messages.
#pragma once

#include <memory>

#include "platform/desktop.h"

namespace kerflow {

class QuietProgress final : public ProgressWindow {
 public:
  void SetJobLines(std::string_view, std::string_view) override {}
  void ShowNow() override {}
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePos(std::int64_t) override {}
  void SetGaugeVisible(bool) override {}
  int AbortTag() const override { return 0; }
  void Hide() override {}
};

class QuietDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view, std::string_view, int flags) override {
    ++messages;
    return flags == kMbQuestionYesNo ? kIdNo : kIdOk;
  }
  void ProcessMessages() override {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<QuietProgress>();
  }
  int messages = 0;
};

// A canvas that checks its own arguments and draws nothing.
class QuietCanvas final : public Canvas {
 public:
  void RemovePicture() override {}
  int Width() const override { return 640; }
  int Height() const override { return 480; }
  void FillRect(int, int, int, int) override {}
  void SetPenColor(TColor) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void TextOut(int, int, std::string_view) override {}
  void Hide() override {}
  void Show() override {}
};

}  // namespace kerflow
