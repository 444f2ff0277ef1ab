// The program text window as the contour picking sees it: how many lines it
// holds and where to put its caret.
#pragma once

#include <cstdint>

namespace kerflow {

class TextCaret {
 public:
  virtual ~TextCaret() = default;
  // Lines the text window holds now (it may have been edited since the
  // last trace).
  virtual std::int64_t LineCount() const = 0;
  // Puts an empty selection at the beginning of the 0-based line, scrolls it
  // into view and gives the text window the keyboard focus. The line lies in
  // 0..LineCount() - 1, or is 0 when the text is empty.
  virtual void PutCaretAtLineStart(std::int64_t line) = 0;
};

}  // namespace kerflow
