// The desktop of the tests of every folder: it records what the core asks
// of it (message boxes, event pumps, the life of the progress window), and
// lets a test press the abort panel or run a handler during a chosen pump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kerflow::testing {

struct RecordedMessage {
  std::string text;
  std::string caption;
  int flags = 0;
  bool progress_open = false;  // a progress window was up when it was shown
  // What the operator sees: text, caption and flags.
  bool operator==(const RecordedMessage& other) const {
    return text == other.text && caption == other.caption &&
           flags == other.flags;
  }
  friend std::ostream& operator<<(std::ostream& os, const RecordedMessage& m) {
    return os << '"' << m.text << "\", \"" << m.caption << "\", " << m.flags;
  }
};

struct ProgressRecord {
  std::string line4, line5;
  bool shown = false;
  bool hidden = false;
  bool destroyed = false;
  bool gauge_visible = false;
  std::int64_t gauge_max = -1;
  std::int64_t gauge_pos = -1;
  std::int64_t gauge_updates = 0;
  int abort_tag = 0;
};

class RecordingDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override {
    messages.push_back({std::string(text), std::string(caption), flags,
                        progress && !progress->destroyed});
    return kIdOk;
  }
  void ProcessMessages() override {
    ++pumps;
    if (abort_after_pumps >= 0 && pumps >= abort_after_pumps && progress) {
      progress->abort_tag = 1;
    }
    if (on_pump) on_pump(pumps);
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    progress = std::make_shared<ProgressRecord>();
    ++windows_created;
    return std::make_unique<Window>(progress);
  }

  std::vector<RecordedMessage> messages;
  std::int64_t pumps = 0;
  // Sets the abort request at this many pumps (counting from the start).
  std::int64_t abort_after_pumps = -1;
  // Runs during every pump with its 1-based number: a handler the window
  // would run at that point.
  std::function<void(std::int64_t)> on_pump;
  std::shared_ptr<ProgressRecord> progress;  // the last window created
  int windows_created = 0;

 private:
  class Window final : public ProgressWindow {
   public:
    explicit Window(std::shared_ptr<ProgressRecord> r) : r_(std::move(r)) {}
    ~Window() override { r_->destroyed = true; }
    void SetJobLines(std::string_view l4, std::string_view l5) override {
      r_->line4 = l4;
      r_->line5 = l5;
    }
    void ShowNow() override { r_->shown = true; }
    void SetGaugeMax(std::int64_t max) override { r_->gauge_max = max; }
    void SetGaugePos(std::int64_t pos) override {
      r_->gauge_pos = pos;
      ++r_->gauge_updates;
    }
    void SetGaugeVisible(bool v) override { r_->gauge_visible = v; }
    int AbortTag() const override { return r_->abort_tag; }
    void Hide() override { r_->hidden = true; }

   private:
    std::shared_ptr<ProgressRecord> r_;
  };
};

}  // namespace kerflow::testing
