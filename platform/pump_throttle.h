// The one throttle of the event pump: long loops ask to process pending
// events far more often than a window needs it, and even a clock read per
// request adds up over millions of rows or pairs.
#pragma once

#include <cstdint>

namespace kerflow {

// Passes the request numbered `first` (1-based), then every `every`-th
// after it.
class TPumpThrottle {
 public:
  explicit TPumpThrottle(std::uint32_t every, std::uint32_t first = 1)
      : every_(every < 1 ? 1 : every), countdown_(first < 1 ? 1 : first) {}

  // Whether this request is to be passed on.
  bool Due() {
    if (--countdown_ > 0) return false;
    countdown_ = every_;
    return true;
  }

 private:
  std::uint32_t every_;
  std::uint32_t countdown_;
};

}  // namespace kerflow
