// The program text held as a plain vector of lines: what the command-line
// tool and the tests use, and what the window fills its text box from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

class ProgramLines final : public ProgramText {
 public:
  std::size_t LineCount() const override { return lines_.size(); }
  std::string_view Line(std::size_t index) const override {
    return lines_[index];
  }
  void Append(std::string_view line) override { lines_.emplace_back(line); }
  void Clear() override { lines_.clear(); }

  std::vector<std::string>& lines() { return lines_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace kerflow
