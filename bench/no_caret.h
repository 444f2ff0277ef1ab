// A text window for the benchmarks that pick: as many lines as any table
// names, and a caret that goes nowhere.
#pragma once

#include <cstdint>

#include "preview/text_caret.h"

namespace kerflow {

class NoCaret final : public TextCaret {
 public:
  std::int64_t LineCount() const override { return 1 << 30; }
  void PutCaretAtLineStart(std::int64_t) override {}
};

}  // namespace kerflow
