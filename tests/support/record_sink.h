// A record sink that keeps the interpreter's records in memory and can be
// made to fail at a chosen record, and the way to read a packed record's
// fields in a test.
#pragma once

#include <cstdint>
#include <vector>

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

}  // namespace kerflow::testing
