// The text window's caret: records where it was put, and may react like
// the real window does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "preview/text_caret.h"

namespace kerflow::testing {

class FakeCaret final : public TextCaret {
 public:
  explicit FakeCaret(std::int64_t lines = 1000) : lines_(lines) {}
  std::int64_t LineCount() const override { return lines_; }
  void PutCaretAtLineStart(std::int64_t line) override {
    placed.push_back(line);
    if (on_place) on_place(line);
  }
  std::vector<std::int64_t> placed;
  std::function<void(std::int64_t)> on_place;

 private:
  std::int64_t lines_;
};

}  // namespace kerflow::testing
