// Fakes for the trace tests: a record sink that keeps the records in
// memory, the window's fields, programs; the desktop and the temporary
// folders are the shared ones of tests/support.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/program_lines.h"
#include "preview/preview_fields.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_folder.h"
#include "trace/line_table.h"
#include "trace/motion_step.h"

namespace kerflow {

// The fields of a packed record are read by value: a reference to one would
// be misaligned.
template <typename T>
T Val(T value) {
  return value;
}

}  // namespace kerflow

namespace kerflow::testing {

class VectorSink final : public TRecordSink {
 public:
  bool Append(const TMotionStep& step) override {
    if (FailAt >= 0 && static_cast<std::int64_t>(Records.size()) == FailAt) {
      return false;
    }
    Records.push_back(step);
    return true;
  }
  std::vector<TMotionStep> Records;
  std::int64_t FailAt = -1;  // the append with this index fails
};

// The fields of the main window, owned by the test.
struct WindowFields : TPreviewFields {
  WindowFields() { FollowSelection = 1; }
  TPreviewFields& View = *this;
};

inline ProgramLines Program(std::initializer_list<const char*> lines) {
  ProgramLines program;
  for (const char* line : lines) program.Append(line);
  return program;
}

}  // namespace kerflow::testing
