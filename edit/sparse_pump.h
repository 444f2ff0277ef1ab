// A desktop that passes only every n-th request to process pending events on
// to the real one. The scans of the line table ask before every row; on a
// table of millions of rows even a clock read per request adds up, while the
// window pumps only every few milliseconds anyway. Messages and progress
// windows go straight through.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/desktop.h"
#include "platform/pump_throttle.h"

namespace kerflow {

class TSparsePump final : public Desktop {
 public:
  // The first request is passed on, then every `every`-th.
  explicit TSparsePump(Desktop& desktop, int every = 256)
      : desktop_(desktop),
        throttle_(static_cast<std::uint32_t>(every < 1 ? 1 : every)) {}

  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override {
    return desktop_.MessageBox(text, caption, flags);
  }
  void ProcessMessages() override {
    if (throttle_.Due()) desktop_.ProcessMessages();
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return desktop_.CreateProgressWindow();
  }

 private:
  Desktop& desktop_;
  TPumpThrottle throttle_;
};

}  // namespace kerflow
