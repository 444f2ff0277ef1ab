// A program file held as one block of text and the bounds of its lines: one
// allocation for the whole text instead of one per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

class LoadedProgram final : public ProgramText {
 public:
  // Reads the file; its lines end with CR LF, LF or a lone CR, as the text
  // box loads a file. False when it cannot be read.
  bool Load(const std::string& path);

  std::size_t LineCount() const override { return lines_.size(); }
  std::string_view Line(std::size_t index) const override {
    const TBounds& b = lines_[index];
    return std::string_view(text_.data() + b.Begin, b.Size);
  }
  void Append(std::string_view line) override;
  void Clear() override {
    text_.clear();
    lines_.clear();
  }
  // A command-line run has no event handler that could edit the program.
  bool Unchanging() const override { return true; }

 private:
  struct TBounds {
    std::size_t Begin;
    std::size_t Size;
  };
  std::string text_;
  std::vector<TBounds> lines_;
};

}  // namespace kerflow
