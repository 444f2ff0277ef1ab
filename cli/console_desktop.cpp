#include "cli/console_desktop.h"

#include <ostream>

#include "platform/null_desktop.h"

namespace kerflow {

ConsoleDesktop::ConsoleDesktop(std::ostream& err) : err_(err) {}

int ConsoleDesktop::MessageBox(std::string_view text, std::string_view caption,
                               int flags) {
  ++message_count_;
  // Message texts break their lines with LF CR; a terminal wants LF alone.
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    if (c != '\r') line += c;
  }
  err_ << caption << ": " << line << '\n';
  // Nobody can answer a question here: a confirmation counts as No.
  return flags == kMbQuestionYesNo ? kIdNo : kIdOk;
}

std::unique_ptr<ProgressWindow> ConsoleDesktop::CreateProgressWindow() {
  return std::make_unique<NullProgressWindow>();
}

}  // namespace kerflow
