// The desktop of the command-line tool: messages go to standard error,
// there are no events to process and nobody can press an abort panel.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

class ConsoleDesktop final : public Desktop {
 public:
  explicit ConsoleDesktop(std::ostream& err);
  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override;
  void ProcessMessages() override {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;

  int MessageCount() const { return message_count_; }

 private:
  std::ostream& err_;
  int message_count_ = 0;
};

}  // namespace kerflow
